#pragma once

// libjpeg's public header, which needs FILE and size_t declared before it, as every part of the
// JPEG decoder includes it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace host {

// Whether a marker code is a restart marker's (RST0 to RST7).
constexpr bool isRestartMarker(int code) {
    return code >= JPEG_RST0 && code < JPEG_RST0 + 8;
}

} // namespace host
