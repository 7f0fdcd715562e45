#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

namespace host {

// Decodes the JPEG file open at `fd` (read from its current offset) with libjpeg, at the smallest
// DCT scale that still covers the draw size, converts its colours from its own profile (its
// embedded ICC profile; Adobe RGB where its EXIF says so; else sRGB) to `display`'s, then applies
// its EXIF orientation and scales it smoothly to the draw size. Throws PictureLoadError.
Picture decodeJpeg(int fd, const DrawSizeFor& drawSize, const ColourProfile& display);

} // namespace host
