/*
 * Checks the scan number each time libjpeg reports progress and leaves the running step through
 * failJpegStep once it passes the limit: scan 1000 is accepted, scan 1001 is not.
 */
#include "host/picture/JpegScanLimit.h"

namespace host {

namespace {

void checkScans(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (cinfo->is_decompressor && decompress->input_scan_number > MaxJpegScans) {
        failJpegStep(cinfo, "the file has too many scans");
    }
}

} // namespace

void limitScans(jpeg_decompress_struct& cinfo, JpegScanLimit& limit) {
    limit.manager.progress_monitor = checkScans;
    cinfo.progress = &limit.manager;
}

} // namespace host
