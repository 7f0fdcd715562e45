#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <stdexcept>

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

// Given a picture's natural size, the size in device pixels at which it will be drawn. An empty
// size means the picture will not be visible; the file must still be decoded to find out whether
// it can be shown.
using DrawSizeFor = std::function<QSize(QSize naturalSize)>;

// A file that could not be opened, read or decoded as a picture.
class PictureLoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace host
