#pragma once

#include "host/picture/PictureLoader.h"

namespace host {

// Loads BMP, JPEG and GIF files from the file system, told apart by their content, each decoded
// at no more resolution than it is drawn at. One rule holds for every format and coding: work
// and memory follow what the file holds, not the size it claims. Where its data ends, decoding
// stops and the rest is filled at the cost of the picture drawn; a file with nothing whole gets
// the placard. JPEG goes through libjpeg directly (JpegDecoder.h says why); BMP through a reader
// of its own and GIF through giflib, both row by row. Never blocks, never writes, never
// allocates more than MaxPictureBytes for a picture's pixels.
class FilePictureLoader final : public PictureLoader {
  public:
    using PictureLoader::load;
    Picture load(const std::string& path, const DrawSizeFor& drawSize,
                 const ColourProfile& display) override;
};

} // namespace host
