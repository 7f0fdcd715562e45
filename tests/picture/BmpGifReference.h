#pragma once

#include "tests/support/pictures/BmpVariants.h"

#include <QImage>

#include <string>

namespace picturetest {

// What Qt's reader for `format` ("bmp", "gif") makes of `bytes`, in the format the loader draws
// (RGB32, or premultiplied ARGB32 where it has alpha): what the viewer showed of these files
// until it read them itself. Null where Qt's reader fails.
QImage qtReaderDecode(const std::string& bytes, const char* format);

// What a sound reader shows of `bytes`, the BMP `variant` made of `source`: what Qt's reader
// makes of it, except where that reader widens channels of other than eight bits unsoundly, as
// Qt 6.4 (Debian 12's) does: by a shift (five bits of 31 become 248), and a channel wider than
// eight bits to 0. Later Qt repeats the bits and takes a wide channel's top eight; where the
// installed reader does not, such a variant's reference is `source` as the file stores it,
// widened that way (testsupport::widenedAsStored).
QImage bmpReference(const std::string& bytes, const testsupport::BmpVariant& variant,
                    const QImage& source);

// giflib's own decode of the whole `gif` (DGifSlurp): its first frame on the logical screen,
// around it the transparent colour or the screen's background colour where the frame is
// smaller, transparent pixels as premultiplied 0, in the format the loader draws. Null where
// giflib fails.
QImage giflibDecode(const std::string& gif);

} // namespace picturetest
