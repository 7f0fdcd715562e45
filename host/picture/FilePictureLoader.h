#pragma once

#include "host/picture/PictureLoader.h"

namespace host {

// Loads BMP, JPEG and GIF files from the file system, told apart by their content. JPEG goes
// through libjpeg directly, so that a large picture is decoded only at the size it is drawn at;
// BMP through a reader of its own and GIF through giflib, both row by row. Never blocks, never
// writes, never allocates more than MaxPictureBytes for a picture's pixels.
class FilePictureLoader final : public PictureLoader {
  public:
    using PictureLoader::load;
    Picture load(const std::string& path, const DrawSizeFor& drawSize,
                 const ColourProfile& display) override;
};

} // namespace host
