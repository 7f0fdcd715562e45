/*
 * Serves libjpeg's input requests from a file descriptor through one fixed buffer. fillBuffer
 * replaces the whole buffer on each call, and skipBytes and imageDataFollows refill through it
 * too. Once a read returns nothing, atEnd stays set and each later refill yields the same two-byte
 * end marker. Read errors leave through failJpegStep, so refills belong inside a trapped step.
 */
#include "host/picture/JpegFileSource.h"

#include <cerrno>

#include <unistd.h>

namespace host {

namespace {

JpegFileSource& sourceOf(j_decompress_ptr cinfo) {
    // The manager is the source's first member, as libjpeg's own sources are laid out.
    return *reinterpret_cast<JpegFileSource*>(cinfo->src);
}

void startReading(j_decompress_ptr) {}

boolean fillBuffer(j_decompress_ptr cinfo) {
    JpegFileSource& source = sourceOf(cinfo);
    ssize_t got = 0;
    if (!source.atEnd) {
        do {
            got = ::read(source.fd, source.buffer, sizeof source.buffer);
        } while (got < 0 && errno == EINTR);
        // failJpegStep does not return, so from here on got is zero or a real byte count.
        if (got < 0) {
            failJpegStep(reinterpret_cast<j_common_ptr>(cinfo), "cannot read the file");
        }
    }
    // Also reached without a read when atEnd was already set, as got then keeps its initial zero.
    if (got == 0) {
        // Premature end: warn as libjpeg's own sources do, and end the image here.
        source.atEnd = true;
        source.buffer[0] = 0xFF;
        source.buffer[1] = JPEG_EOI;
        got = 2;
        (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
    }
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void skipBytes(j_decompress_ptr cinfo, long count) {
    JpegFileSource& source = sourceOf(cinfo);
    if (count <= 0) {
        return;
    }
    // Drops whole buffers until the rest lies inside the current one: skipping 100000 with 65536
    // buffered leaves 34464 to skip after the refill. Past the end of the file each refill still
    // brings two bytes, so the loop ends.
    while (static_cast<size_t>(count) > source.manager.bytes_in_buffer) {
        count -= static_cast<long>(source.manager.bytes_in_buffer);
        fillBuffer(cinfo);
    }
    source.manager.next_input_byte += count;
    source.manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void stopReading(j_decompress_ptr) {}

} // namespace

void readJpegFrom(jpeg_decompress_struct& cinfo, JpegFileSource& source, int fd) {
    source.fd = fd;
    source.atEnd = false;
    source.manager.init_source = startReading;
    source.manager.fill_input_buffer = fillBuffer;
    source.manager.skip_input_data = skipBytes;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = stopReading;
    // An empty buffer makes the first request for input call fillBuffer.
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    cinfo.src = &source.manager;
}

bool imageDataFollows(jpeg_decompress_struct& cinfo) {
    JpegFileSource& source = sourceOf(&cinfo);
    // Refilled only when empty, because fillBuffer would overwrite bytes not yet consumed.
    if (source.manager.bytes_in_buffer == 0 && !source.atEnd) {
        fillBuffer(&cinfo);
    }
    if (source.atEnd) {
        return false;
    }
    const JOCTET* next = source.manager.next_input_byte;
    const bool endsAtOnce =
        source.manager.bytes_in_buffer >= 2 && next[0] == 0xFF && next[1] == JPEG_EOI;
    return !endsAtOnce;
}

} // namespace host
