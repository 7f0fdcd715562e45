/*
 * Copies the first EXIF block aside while libjpeg parses the markers. readApp1 finds its
 * destination through client_data and draws on the source's own buffer and refill callback. It
 * consumes each APP1 segment to its last byte, wanted or not, because libjpeg looks for the next
 * marker right where it stops.
 */
#include "host/picture/JpegExifSegment.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr unsigned char ExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t SignatureSize = sizeof ExifSignature;

void needBytes(j_decompress_ptr cinfo) {
    if (cinfo->src->bytes_in_buffer == 0) {
        (*cinfo->src->fill_input_buffer)(cinfo);
    }
}

unsigned nextByte(j_decompress_ptr cinfo) {
    needBytes(cinfo);
    --cinfo->src->bytes_in_buffer;
    return *cinfo->src->next_input_byte++;
}

// Called by libjpeg at each APP1 marker, with the input just past the marker.
boolean readApp1(j_decompress_ptr cinfo) {
    JpegExifSegment& segment = *static_cast<JpegExifSegment*>(cinfo->client_data);
    const unsigned high = nextByte(cinfo);
    // Big-endian: the bytes 0x01 0x10 give 272, which leaves 270 to consume.
    const unsigned length = high << 8 | nextByte(cinfo);
    // The length counts its own two bytes.
    std::size_t remaining = length > 2 ? length - 2 : 0;

    // Collects signature and block together; a segment that is not EXIF is dropped afterwards.
    unsigned char head[SignatureSize];
    std::size_t headSize = 0;
    std::size_t kept = 0;
    const bool wanted = !segment.found;
    while (remaining > 0) {
        needBytes(cinfo);
        // A segment can span several refills, so each turn takes only what is buffered now.
        const std::size_t take = std::min(remaining, cinfo->src->bytes_in_buffer);
        const JOCTET* bytes = cinfo->src->next_input_byte;
        std::size_t used = 0;
        if (wanted && headSize < SignatureSize) {
            used = std::min(take, SignatureSize - headSize);
            std::memcpy(head + headSize, bytes, used);
            headSize += used;
        }
        // Runs in the same turn that completes the signature, since the block may start in
        // mid-buffer: with 10 bytes buffered and an empty head, 6 go to the head and 4 to tiff.
        if (wanted && headSize == SignatureSize) {
            const std::size_t copy = std::min(take - used, sizeof segment.tiff - kept);
            std::memcpy(segment.tiff + kept, bytes + used, copy);
            kept += copy;
        }
        cinfo->src->next_input_byte += take;
        cinfo->src->bytes_in_buffer -= take;
        remaining -= take;
    }
    if (wanted && headSize == SignatureSize &&
        std::memcmp(head, ExifSignature, SignatureSize) == 0) {
        // Set only on a match, so the bytes of a rejected segment stay uncounted and the next
        // candidate overwrites them from the start.
        segment.found = true;
        segment.size = kept;
    }
    return TRUE;
}

} // namespace

void keepExifSegment(jpeg_decompress_struct& cinfo, JpegExifSegment& segment) {
    segment.found = false;
    segment.size = 0;
    cinfo.client_data = &segment;
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, readApp1);
}

} // namespace host
