#pragma once

#include "host/picture/Picture.h"

namespace host {

// Decode the file open at `fd` with Qt's reader for exactly that format, whatever the content
// looks like, then scale it smoothly to the draw size. Throw PictureLoadError.
Picture decodeBmp(int fd, const DrawSizeFor& drawSize);
// An animated GIF gives its first frame.
Picture decodeGif(int fd, const DrawSizeFor& drawSize);

// Makes the process-wide settings of Qt's readers that these decoders rely on; once is enough.
void configureQtReaders();

} // namespace host
