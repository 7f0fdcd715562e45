#pragma once

#include <cstddef>

namespace host {

// Tags read from the TIFF structure of an EXIF block, `tiff` pointing just past its "Exif\0\0"
// signature. Nothing outside the `size` bytes is read, and a malformed block counts as one that
// records nothing.

// The orientation (1 to 8, as EXIF numbers them) of the picture; 1 (upright) when none is recorded.
int exifOrientation(const unsigned char* tiff, std::size_t size);

// Whether the picture is in Adobe RGB (1998) as cameras record it: the colour space of its EXIF
// directory "uncalibrated" (0xFFFF) and its interoperability index "R03".
bool exifSaysAdobeRgb(const unsigned char* tiff, std::size_t size);

} // namespace host
