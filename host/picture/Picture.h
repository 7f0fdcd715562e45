#pragma once

#include <QImage>
#include <QSize>

namespace host {

// A decoded picture, ready to be drawn.
struct Picture {
    // The picture's own width and height in pixels, upright (EXIF orientation applied).
    QSize naturalSize;
    // The pixels to draw, RGB32 or premultiplied ARGB32, smoothly scaled to exactly the size in
    // device pixels that the loader was told the picture is drawn at. When that size was empty
    // (the picture is not going to be seen), they have whatever size was cheapest to decode.
    QImage image;
};

} // namespace host
