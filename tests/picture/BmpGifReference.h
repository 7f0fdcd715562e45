#pragma once

#include <QImage>

#include <string>

namespace picturetest {

// What Qt's reader for `format` ("bmp", "gif") makes of `bytes`, in the format the loader draws
// (RGB32, or premultiplied ARGB32 where it has alpha): what the viewer showed of these files
// until it read them itself. Null where Qt's reader fails.
QImage qtReaderDecode(const std::string& bytes, const char* format);

// giflib's own decode of the whole `gif` (DGifSlurp): its first frame on the logical screen,
// around it the transparent colour or the screen's background colour where the frame is
// smaller, transparent pixels as premultiplied 0, in the format the loader draws. Null where
// giflib fails.
QImage giflibDecode(const std::string& gif);

} // namespace picturetest
