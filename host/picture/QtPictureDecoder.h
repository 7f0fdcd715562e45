#pragma once

#include "host/picture/PictureKind.h"
#include "host/picture/PictureLoader.h"

namespace host {

// Decodes the BMP or GIF file open at `fd` with Qt's reader for exactly that format (the first
// frame of an animation), then scales it smoothly to the draw size. Throws PictureLoadError.
Picture decodeWithQt(int fd, PictureKind kind, const DrawSizeFor& drawSize);

} // namespace host
