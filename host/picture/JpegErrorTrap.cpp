/*
 * Redirects libjpeg's error callbacks into the trap behind cinfo.err: a fatal error formats its
 * text into the trap and jumps back to the setjmp of the running step, while a warning only raises
 * a counter. failJpegStep gives the program's own callbacks the same way out.
 */
#include "host/picture/JpegErrorTrap.h"

#include <cstring>

namespace host {

namespace {

JpegErrorTrap& trapOf(j_common_ptr cinfo) {
    // The manager is the trap's first member, as libjpeg's own error managers are laid out.
    return *reinterpret_cast<JpegErrorTrap*>(cinfo->err);
}

void leaveWithError(j_common_ptr cinfo) {
    JpegErrorTrap& trap = trapOf(cinfo);
    (*cinfo->err->format_message)(cinfo, trap.message);
    std::longjmp(trap.jump, 1);
}

void countWarning(j_common_ptr cinfo, int level) {
    if (level < 0) {
        ++cinfo->err->num_warnings;
    }
}

void printNothing(j_common_ptr) {}

} // namespace

void installErrorTrap(jpeg_decompress_struct& cinfo, JpegErrorTrap& trap) {
    // jpeg_std_error fills in all the default callbacks, so the replacements have to come after
    // it.
    cinfo.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leaveWithError;
    trap.manager.emit_message = countWarning;
    trap.manager.output_message = printNothing;
    trap.message[0] = '\0';
}

void failJpegStep(j_common_ptr cinfo, const char* message) {
    JpegErrorTrap& trap = trapOf(cinfo);
    std::strncpy(trap.message, message, sizeof trap.message - 1);
    trap.message[sizeof trap.message - 1] = '\0';
    std::longjmp(trap.jump, 1);
}

} // namespace host
