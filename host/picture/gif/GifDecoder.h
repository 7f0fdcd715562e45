#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

namespace host {

// Decodes the first frame of the GIF file open at `fd` on its logical screen as Qt's reader
// showed it: the file's blocks read with giflib, the frame's codes with GifCodes, row by row
// and only as far as the file holds whole rows (the rest of the frame shows mid grey), and only
// what the screen shows pixel by pixel; reduced to the draw size while the rows arrive. A GIF
// counts as sRGB. Throws PictureLoadError, also when no row of the frame is whole.
Picture decodeGif(int fd, const DrawSizeFor& drawSize, const ColourProfile& display);

} // namespace host
