#pragma once

#include "host/picture/JpegErrorTrap.h"

#include <cstddef>

namespace host {

// The first EXIF block (APP1 segment starting "Exif\0\0") of a JPEG file, without the signature.
// Held in a fixed buffer: however many APP1 segments a file has, they cost no memory.
struct JpegExifSegment {
    bool found;
    std::size_t size;
    unsigned char tiff[65536];
};

// Makes libjpeg pass every APP1 segment of `cinfo`'s file through `segment`, which keeps the first
// EXIF block and skips the rest. Uses cinfo.client_data.
void keepExifSegment(jpeg_decompress_struct& cinfo, JpegExifSegment& segment);

} // namespace host
