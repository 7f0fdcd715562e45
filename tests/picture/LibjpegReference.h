#pragma once

#include <QImage>

#include <cstddef>
#include <string>
#include <vector>

namespace picturetest {

// What libjpeg itself makes of `jpeg`, with its own memory source and its default settings, at
// scale `numerator`/8, as RGB32: the reference for what the loader shows of a damaged file.
// A cut-off file gives what libjpeg gives for it, its warnings ignored.
QImage libjpegDecode(const std::string& jpeg, int numerator = 8);

// libjpeg's CMYK of a CMYK or YCCK `jpeg` at scale `numerator`/8, as Adobe stores it (inverted),
// the four bytes of each pixel in an RGB32 image's memory, C first.
QImage libjpegDecodeCmyk(const std::string& jpeg, int numerator = 8);

// For a single-scan `jpeg`: how many of its bytes libjpeg had taken once it had decoded each
// iMCU row (row of blocks) of it, in order.
std::vector<std::size_t> libjpegRowEnds(const std::string& jpeg);

} // namespace picturetest
