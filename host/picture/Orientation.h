#pragma once

#include <QImage>
#include <QSize>

namespace host {

// Orientations 5 to 8 store the picture turned by a quarter, so its width and height are swapped.
bool swapsAxes(int orientation);

// The upright size of a picture stored at `stored` with EXIF `orientation` (1 to 8).
QSize uprightSize(QSize stored, int orientation);

// The stored pixels turned and mirrored as EXIF `orientation` says, so they stand upright.
QImage toUpright(const QImage& stored, int orientation);

} // namespace host
