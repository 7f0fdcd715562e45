#pragma once

#include <QImage>

#include <string>

namespace picturetest {

// What libjpeg itself makes of `jpeg`, with its own memory source and its default settings, at
// scale `numerator`/8, as RGB32: the reference for what the loader shows of a damaged file.
// A cut-off file gives what libjpeg gives for it, its warnings ignored.
QImage libjpegDecode(const std::string& jpeg, int numerator = 8);

// libjpeg's CMYK of a CMYK or YCCK `jpeg` at its own size, as Adobe stores it (inverted), the
// four bytes of each pixel in an RGB32 image's memory, C first.
QImage libjpegDecodeCmyk(const std::string& jpeg);

} // namespace picturetest
