#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// Surgery on the bytes of a JPEG file, to make damaged and hostile files from sound ones.

// A marker of a JPEG file outside its entropy-coded data: its code (0xD8 for the start, 0xDA for
// a scan header, ...), the offset of its 0xFF, and the offset just past its segment (past the
// marker itself for one without a length). For a scan header, `dataEnd` is where the scan's
// entropy-coded data ends: at the next marker that is not a restart marker; else `end`.
struct JpegMarker {
    unsigned code;
    std::size_t begin, end, dataEnd;
};

// The markers of `jpeg` in order, up to its end marker or the end of its bytes.
std::vector<JpegMarker> jpegMarkers(const std::string& jpeg);

// The offset just past the first scan's header (SOS segment): where entropy-coded data begins.
std::size_t firstScanDataOffset(const std::string& jpeg);

// The file with the width and height of its frame header replaced.
std::string withFrameSize(std::string jpeg, unsigned width, unsigned height);

// The file with its last scan (header and data) repeated `extra` more times before the end, each
// repeat after `before` (another segment, say).
std::string withLastScanRepeated(const std::string& jpeg, int extra,
                                 const std::string& before = {});

// A marker segment: `marker` (0xFE for a comment, 0xE0 to 0xEF for APPn) and `payload`, which its
// length counts.
std::string jpegSegment(unsigned char marker, const std::string& payload);

// The file with `bytes` put right before the header of its scan `scan` (from 0), or of every
// scan: after the scan before's data, where they are garbage or fill bytes, or between marker
// segments.
std::string withBeforeScan(const std::string& jpeg, std::size_t scan, const std::string& bytes);
std::string withBeforeEachScan(const std::string& jpeg, const std::string& bytes);

// The file without its scans (headers and data) but scan `scan` (from 0); its other segments
// stay.
std::string withOnlyScan(const std::string& jpeg, std::size_t scan);

// The file without its end-of-image marker.
std::string withoutEndMarker(const std::string& jpeg);

// The file with `marker` and `payload` (without length) as a segment right before its first scan
// header.
std::string withSegmentBeforeFirstScan(const std::string& jpeg, unsigned char marker,
                                       const std::string& payload);

// The file with the entropy-coded data of its first scan replaced by `data`.
std::string withFirstScanData(const std::string& jpeg, const std::string& data);

// The file with an APPn segment (`marker` 0xE0 to 0xEF, `payload` without length) right after
// its start marker.
std::string withSegmentFirst(const std::string& jpeg, unsigned char marker,
                             const std::string& payload);

} // namespace testsupport
