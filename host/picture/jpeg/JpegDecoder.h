#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

namespace host {

// Why JPEG goes through libjpeg directly, and not through Qt's reader (which also decodes at a
// reduced DCT scale): so that a picture larger than the screen is reduced while its rows arrive
// and never held whole, CMYK and YCCK files included; so that a cut file is decoded only as far
// as its data goes and the rest filled without decoding, whatever way its data ends and whatever
// its coding (Qt's reader cannot tell where that was); so that libjpeg's working memory is
// capped and a progressive file's coefficients may take only what its bytes account for; and so
// that the decoding work of a file of several scans is bounded by the bytes it holds, checked
// before each row is decoded. See JpegDecompressor for how the data's end is found.

// Decodes the JPEG file open at `fd` (read from its current offset) with libjpeg, at the smallest
// DCT scale that still covers the draw size, converts its colours from its own profile (its
// embedded ICC profile; Adobe RGB where its EXIF says so; else sRGB) to `display`'s, then applies
// its EXIF orientation and scales it smoothly to the draw size. Throws PictureLoadError.
Picture decodeJpeg(int fd, const DrawSizeFor& drawSize, const ColourProfile& display);

} // namespace host
