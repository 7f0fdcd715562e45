#pragma once

#include "host/picture/Picture.h"

namespace host {

// Decodes the JPEG file open at `fd` (read from its current offset) with libjpeg, at the smallest
// DCT scale that still covers the draw size, then applies its EXIF orientation and scales it
// smoothly to the draw size. Throws PictureLoadError.
Picture decodeJpeg(int fd, const DrawSizeFor& drawSize);

} // namespace host
