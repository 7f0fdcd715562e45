#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

namespace host {

// libjpeg is used directly, not through Qt's JPEG reader, because the loader needs what that
// reader does not give: the rows as they are decoded, so that a picture larger than the screen
// is reduced while they arrive and never held whole (CMYK and YCCK ones too, whose profile needs
// the CMYK rows that Qt's reader turns into RGB); where a file's data ends, so that a cut or
// claiming file is decoded only as far as its data goes and the rest filled without decoding
// (JpegDecompressor); libjpeg's working memory capped, and a progressive file's coefficients and
// scan work bounded by the bytes it holds, checked before each row is decoded (ScanWork); and a
// progressive file decoded at a reduced scale held in the memory that scale needs, not in
// libjpeg's coefficients of the whole picture (CompactCoefficients).

// Decodes the JPEG file open at `fd` (read from its current offset) with libjpeg, at the smallest
// DCT scale that still covers the draw size, converts its colours from its own profile (its
// embedded ICC profile; Adobe RGB where its EXIF says so; else sRGB) to `display`'s, then applies
// its EXIF orientation and scales it smoothly to the draw size. Throws PictureLoadError.
Picture decodeJpeg(int fd, const DrawSizeFor& drawSize, const ColourProfile& display);

} // namespace host
