#pragma once

#include "host/picture/JpegErrorTrap.h"

namespace host {

// A progressive or multi-scan JPEG with more scans than this is refused: each scan is a pass over
// the whole picture, so a crafted file could otherwise keep the decoder busy for minutes.
inline constexpr int MaxJpegScans = 1000;

// Watches `cinfo`'s decoding and ends it with an error once its input passes MaxJpegScans scans.
struct JpegScanLimit {
    jpeg_progress_mgr manager;
};

void limitScans(jpeg_decompress_struct& cinfo, JpegScanLimit& limit);

} // namespace host
