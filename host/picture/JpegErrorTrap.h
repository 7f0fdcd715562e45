#pragma once

// clang-format off
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>

namespace host {

// Turns libjpeg's fatal errors into a jump back to the step that was running, with the error's
// text kept, instead of ending the process. Warnings (corrupt data, a premature end) are counted
// silently; libjpeg recovers from them on its own.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Makes `trap` the error handler of `cinfo`; call before creating the decompressor.
void installErrorTrap(jpeg_decompress_struct& cinfo, JpegErrorTrap& trap);

// Ends the running step with `message`, as a libjpeg error would. Only for code that libjpeg calls
// back during a trapped step.
[[noreturn]] void failJpegStep(j_common_ptr cinfo, const char* message);

// Runs `step`, a few plain calls into libjpeg, and tells whether it ran to its end. When libjpeg
// reports an error the step is left at once and false is returned, `trap.message` saying why.
// The jump skips the frames in between, so `step` must not create objects with destructors, and
// nothing past the error may be used but jpeg_destroy_decompress.
template <class Step>
bool runTrapped(JpegErrorTrap& trap, Step&& step) {
    if (setjmp(trap.jump) != 0) {
        return false;
    }
    step();
    return true;
}

} // namespace host
