#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

#include <string>

namespace host {

// Reads and decodes picture files. Every call reads the file anew; nothing is cached.
class PictureLoader {
  public:
    virtual ~PictureLoader() = default;

    // The picture in the file at `path` (BMP, JPEG or GIF, told apart by content), decoded at no
    // more resolution than `drawSize` needs, in the colours of the display whose profile is
    // `display`, and scaled smoothly to exactly that size.
    // Throws PictureLoadError when the file cannot be opened, read or decoded.
    virtual Picture load(const std::string& path, const DrawSizeFor& drawSize,
                         const ColourProfile& display) = 0;

    // The picture for an sRGB display.
    Picture load(const std::string& path, const DrawSizeFor& drawSize) {
        return load(path, drawSize, ColourProfile::srgb());
    }
};

} // namespace host
