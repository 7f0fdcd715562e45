#pragma once

// clang-format off
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
// clang-format on

namespace host {

class AppSegments;
class ArithmeticTail;

// What libjpeg's client_data points to: the parts of one decode that its callbacks reach when
// they have no manager object of their own to carry them (marker processors, the entropy
// decoder's methods).
struct LibjpegHooks {
    AppSegments* segments = nullptr;
    ArithmeticTail* tail = nullptr;
    // libjpeg's memory manager's own request for a block array.
    jvirt_barray_ptr (*requestBlockArray)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION,
                                          JDIMENSION) = nullptr;

    static LibjpegHooks& of(j_common_ptr cinfo) {
        return *static_cast<LibjpegHooks*>(cinfo->client_data);
    }
    static LibjpegHooks& of(j_decompress_ptr cinfo) {
        return *static_cast<LibjpegHooks*>(cinfo->client_data);
    }
};

// Ends the libjpeg step under way with `why`, as a libjpeg error does (JpegDecompressor's trap).
[[noreturn]] void failJpegStep(j_common_ptr cinfo, const char* why);

// Ends the libjpeg step under way because the picture must be decoded again with every scan
// (CompactCoefficients::EveryScanNeeded).
[[noreturn]] void needEveryScan(j_common_ptr cinfo);

} // namespace host
