#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

namespace host {

// Decodes the BMP file open at `fd` row by row, only as far as the file holds whole rows (the
// rest shows mid grey), reducing it to the draw size while the rows arrive, and converts its
// colours from its embedded profile, or sRGB, to `display`'s. Every kind Qt's reader showed:
// 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bit fields, OS/2 and version 4 and 5 headers,
// rows stored top or bottom first. Throws PictureLoadError, also when no row is whole.
Picture decodeBmp(int fd, const DrawSizeFor& drawSize, const ColourProfile& display);

} // namespace host
