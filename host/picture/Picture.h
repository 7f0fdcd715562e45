#pragma once

#include <QImage>
#include <QSize>

namespace host {

// A decoded picture, ready to be drawn.
struct Picture {
    // The picture's own width and height in pixels, upright (EXIF orientation applied).
    QSize naturalSize;
    // The pixels to draw. When the loader was told the size at which the picture will be drawn,
    // they are already scaled to exactly that size in device pixels; otherwise they are the
    // picture at natural size.
    QImage image;
};

} // namespace host
