#pragma once

#include <cstddef>

namespace host {

// The orientation (1 to 8, as EXIF numbers them) recorded in the TIFF structure of an EXIF block,
// `tiff` pointing just past its "Exif\0\0" signature. 1 (upright) when the block is malformed or
// records none. Reads nothing outside the `size` bytes.
int exifOrientation(const unsigned char* tiff, std::size_t size);

} // namespace host
