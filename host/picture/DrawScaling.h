#pragma once

#include <QImage>
#include <QSize>

namespace host {

// `decoded` in a format that paints fast (RGB32, or premultiplied ARGB32 when it has alpha),
// smoothly scaled to exactly `drawSize`. An empty `drawSize` means the picture is not going to
// be seen: it is returned at the size it has. Throws PictureLoadError when the image is null or
// the scaled one would break the memory limit.
QImage scaledForDrawing(QImage decoded, QSize drawSize);

} // namespace host
