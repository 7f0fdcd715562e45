#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// Surgery on the bytes of a JPEG file, to make damaged and hostile files from sound ones.

// The offset just past the first scan's header (SOS segment): where entropy-coded data begins.
std::size_t firstScanDataOffset(const std::string& jpeg);

// The file with the width and height of its frame header replaced.
std::string withFrameSize(std::string jpeg, unsigned width, unsigned height);

// The file with its last scan (header and data) repeated `extra` more times before the end.
std::string withLastScanRepeated(const std::string& jpeg, int extra);

// The file with an APPn segment (`marker` 0xE0 to 0xEF, `payload` without length) right after
// its start marker.
std::string withSegmentFirst(const std::string& jpeg, unsigned char marker,
                             const std::string& payload);

} // namespace testsupport
