#pragma once

#include <QImage>
#include <QSize>

namespace host {

// `size` with width and height swapped where EXIF `orientation` (1 to 8) turns the picture by a
// quarter (5 to 8). Turning back swaps them alike, so this takes a stored size to the upright one
// and an upright size to the stored one.
QSize orientedSize(QSize size, int orientation);

// The stored pixels turned and mirrored as EXIF `orientation` says, so they stand upright.
QImage toUpright(const QImage& stored, int orientation);

} // namespace host
