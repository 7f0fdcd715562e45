#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

#include <QSize>

namespace host {

class GifCodes;
struct GifScreen;

// The picture of `screen`: its first frame's pixels decoded from `codes` (rows stored in the
// four passes where `interlaced`), around them the background, and mid grey for the frame's rows
// that show but that the codes end before. Only what shows is decoded pixel by pixel: the
// frame's rows and columns outside the screen cost per code, and the codes after the last row
// that shows are not read. Reduced to `drawSize` while the rows arrive; an interlaced frame's
// rows go into the reduction as they come, so they are never held. Throws PictureLoadError
// when not one row of the frame is whole.
Picture decodeScreenRows(const GifScreen& screen, bool interlaced, GifCodes& codes, QSize drawSize,
                         const ColourProfile& display);

} // namespace host
