#pragma once

#include "host/picture/JpegErrorTrap.h"

namespace host {

// Feeds libjpeg from an open file in blocks. At the end of the file it hands out an end-of-image
// marker, so a cut-off file decodes as far as its data goes (libjpeg fills the missing rest).
struct JpegFileSource {
    jpeg_source_mgr manager;
    int fd;
    // The whole file has been read; what libjpeg gets now is the end-of-image marker.
    bool atEnd;
    JOCTET buffer[64 * 1024];
};

// Makes `source`, reading `fd` from its current offset, the input of `cinfo`.
void readJpegFrom(jpeg_decompress_struct& cinfo, JpegFileSource& source, int fd);

// Whether entropy-coded data follows the header that jpeg_read_header has just read: a file that
// ends there, or whose next marker ends the image, has no picture to show. Runs in a trapped step
// (it may read the file).
bool imageDataFollows(jpeg_decompress_struct& cinfo);

} // namespace host
