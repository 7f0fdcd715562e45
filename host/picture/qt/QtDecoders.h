#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

namespace host {

// Decode the file open at `fd` with Qt's reader for exactly that format, whatever the content
// looks like, convert its colours to `display`'s and scale it smoothly to the draw size. A GIF
// counts as sRGB; a BMP too, unless its header embeds a profile of its own. Throw
// PictureLoadError.
Picture decodeBmp(int fd, const DrawSizeFor& drawSize, const ColourProfile& display);
// An animated GIF gives its first frame.
Picture decodeGif(int fd, const DrawSizeFor& drawSize, const ColourProfile& display);

// Makes the process-wide settings of Qt's readers that these decoders rely on; once is enough.
void configureQtReaders();

} // namespace host
