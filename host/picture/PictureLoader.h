#pragma once

#include "host/picture/Picture.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace host {

// A file that could not be opened, read or decoded as a picture.
class PictureLoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Given a picture's natural size, the size in device pixels at which it will be drawn. An empty
// size means the picture will not be visible; the file must still be decoded to find out whether
// it can be shown.
using DrawSizeFor = std::function<QSize(QSize naturalSize)>;

// Reads and decodes picture files. Every call reads the file anew; nothing is cached.
class PictureLoader {
  public:
    virtual ~PictureLoader() = default;

    // The picture in the file at `path` (BMP, JPEG or GIF, told apart by content), decoded at no
    // more resolution than `drawSize` needs and scaled smoothly to exactly that size.
    // Throws PictureLoadError when the file cannot be opened, read or decoded.
    virtual Picture load(const std::string& path, const DrawSizeFor& drawSize) = 0;
};

} // namespace host
