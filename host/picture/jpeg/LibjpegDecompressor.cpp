#include "host/picture/jpeg/LibjpegDecompressor.h"

#include "host/colour/ColourProfile.h"
#include "host/picture/PictureLimits.h"

#include <QtEndian>

#include <jerror.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

namespace host {

namespace {

// libjpeg's working memory (coefficient buffers of progressive files above all) is capped like
// the pixels: without a cap a huge progressive file would allocate gigabytes.
constexpr long MaxJpegWorkingMemory = MaxPictureBytes;

// A progressive or multi-scan JPEG with more scans than this is refused: each scan is a pass over
// the whole picture, so a crafted file could otherwise keep the decoder busy for minutes.
constexpr int MaxJpegScans = 1000;

constexpr std::size_t ColourProfileMaxBytes = ColourProfile::MaxIccBytes;

constexpr unsigned char ExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t ExifSignatureSize = sizeof ExifSignature;

// The decompressor whose hook libjpeg is calling, for `cinfo` of either pointer type it passes.
template <class Cinfo>
LibjpegDecompressor& decompressorOf(Cinfo cinfo) {
    return *static_cast<LibjpegDecompressor*>(cinfo->client_data);
}

// The error trap. libjpeg's own error manager ends the process on a fatal error.

void leaveWithError(j_common_ptr cinfo) {
    LibjpegDecompressor& d = decompressorOf(cinfo);
    (*cinfo->err->format_message)(cinfo, d.message);
    std::longjmp(d.jump, 1);
}

// Warnings are counted; the first one that says a scan's data ran out is noted where it came.
// A restart marker met early only cuts one restart interval short: decoding resumes after it.
void noteWarning(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return;
    }
    ++cinfo->err->num_warnings;
    LibjpegDecompressor& d = decompressorOf(cinfo);
    if (cinfo->err->msg_code != JWRN_HIT_MARKER || !cinfo->is_decompressor || d.dataEnded) {
        return;
    }
    const int marker = d.cinfo.unread_marker;
    if (marker >= JPEG_RST0 && marker < JPEG_RST0 + 8) {
        return;
    }
    d.dataEnded = true;
    d.dataEndRow = d.cinfo.input_iMCU_row;
    d.dataEndScan = d.cinfo.input_scan_number;
    d.dataEndMarker = marker;
}

void printNothing(j_common_ptr) {}

// The file source. libjpeg's stdio source takes a read error for the end of the file and does
// not tell that the end was reached, which imageDataFollows needs to know.

void startReading(j_decompress_ptr) {}

boolean fillBuffer(j_decompress_ptr cinfo) {
    LibjpegDecompressor& d = decompressorOf(cinfo);
    ssize_t got = 0;
    if (!d.atEnd) {
        do {
            got = ::read(d.fd, d.buffer, sizeof d.buffer);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            failJpegStep(d, "cannot read the file");
        }
    }
    if (got == 0) {
        // Premature end: warn as libjpeg's own sources do, and end the image here.
        d.atEnd = true;
        d.fileEndRow = d.cinfo.input_iMCU_row;
        d.fileEndScan = d.cinfo.input_scan_number;
        d.buffer[0] = 0xFF;
        d.buffer[1] = JPEG_EOI;
        got = 2;
        cinfo->err->msg_code = JWRN_JPEG_EOF;
        (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
    }
    d.source.next_input_byte = d.buffer;
    d.source.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void skipBytes(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr& source = *cinfo->src;
    if (count <= 0) {
        return;
    }
    while (static_cast<size_t>(count) > source.bytes_in_buffer) {
        count -= static_cast<long>(source.bytes_in_buffer);
        fillBuffer(cinfo);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<size_t>(count);
}

void stopReading(j_decompress_ptr) {}

// The marker segments kept: the EXIF block and the ICC profile. jpeg_save_markers would keep
// every APP1 and APP2 segment of a file in memory, however many it has; these keep only what
// is wanted, up to a bound, and skip the rest.

void needBytes(j_decompress_ptr cinfo) {
    if (cinfo->src->bytes_in_buffer == 0) {
        (*cinfo->src->fill_input_buffer)(cinfo);
    }
}

JOCTET nextByte(j_decompress_ptr cinfo) {
    needBytes(cinfo);
    --cinfo->src->bytes_in_buffer;
    return *cinfo->src->next_input_byte++;
}

// Reads the marker segment libjpeg has just met: its first `headSize` bytes into `head`; then,
// where `wantsRest(head)` says so once the head is whole, every further piece of it through
// `takeRest(bytes, count)`. What is not wanted is skipped.
template <class WantsRest, class TakeRest>
void readSegment(j_decompress_ptr cinfo, unsigned char* head, std::size_t headSize,
                 WantsRest wantsRest, TakeRest takeRest) {
    const JOCTET lengthBytes[2] = {nextByte(cinfo), nextByte(cinfo)};
    const unsigned length = qFromBigEndian<quint16>(lengthBytes);
    // The length counts its own two bytes.
    std::size_t remaining = length > 2 ? length - 2 : 0;
    std::size_t headRead = 0;
    bool wanted = false;
    while (remaining > 0) {
        needBytes(cinfo);
        const std::size_t take = std::min(remaining, cinfo->src->bytes_in_buffer);
        const JOCTET* bytes = cinfo->src->next_input_byte;
        std::size_t used = 0;
        if (headRead < headSize) {
            used = std::min(take, headSize - headRead);
            std::memcpy(head + headRead, bytes, used);
            headRead += used;
            wanted = headRead == headSize && wantsRest(head);
        }
        if (wanted && take > used) {
            takeRest(bytes + used, take - used);
        }
        cinfo->src->next_input_byte += take;
        cinfo->src->bytes_in_buffer -= take;
        remaining -= take;
    }
}

// Called by libjpeg at each APP1 marker: keeps the first EXIF block in a fixed buffer.
boolean readApp1(j_decompress_ptr cinfo) {
    LibjpegDecompressor& d = decompressorOf(cinfo);
    unsigned char head[ExifSignatureSize];
    readSegment(
        cinfo, head, sizeof head,
        [&d](const unsigned char* signature) {
            if (d.exifFound || std::memcmp(signature, ExifSignature, ExifSignatureSize) != 0) {
                return false;
            }
            d.exifFound = true;
            return true;
        },
        [&d](const JOCTET* bytes, std::size_t count) {
            const std::size_t copy = std::min(count, sizeof d.exif - d.exifSize);
            std::memcpy(d.exif + d.exifSize, bytes, copy);
            d.exifSize += copy;
        });
    return TRUE;
}

constexpr unsigned char IccSignature[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr std::size_t IccHeadSize = sizeof IccSignature + 2; // and the chunk's number and count

// The chunk an APP2 segment with `head` (signature, number, count) is, empty so far; null when the
// segment is not one of an ICC profile. A chunk that does not fit the others breaks the profile.
std::vector<unsigned char>* iccChunkFor(LibjpegDecompressor& d, const unsigned char* head) {
    if (std::memcmp(head, IccSignature, sizeof IccSignature) != 0) {
        return nullptr;
    }
    const int number = head[sizeof IccSignature];
    const int count = head[sizeof IccSignature + 1];
    if (number == 0 || number > count || (d.iccChunkCount != 0 && count != d.iccChunkCount) ||
        !d.iccChunks[static_cast<std::size_t>(number)].empty()) {
        d.iccBroken = true;
        return nullptr;
    }
    d.iccChunkCount = count;
    return &d.iccChunks[static_cast<std::size_t>(number)];
}

// Called by libjpeg at each APP2 marker: keeps the ICC profile's chunks, up to a profile's size.
boolean readApp2(j_decompress_ptr cinfo) {
    LibjpegDecompressor& d = decompressorOf(cinfo);
    unsigned char head[IccHeadSize];
    std::vector<unsigned char>* chunk = nullptr;
    readSegment(
        cinfo, head, sizeof head,
        [&d, &chunk](const unsigned char* chunkHead) {
            chunk = iccChunkFor(d, chunkHead);
            return chunk != nullptr;
        },
        [&d, &chunk](const JOCTET* bytes, std::size_t count) {
            if (d.iccBroken || d.iccBytes + count > ColourProfileMaxBytes) {
                d.iccBroken = true;
                return;
            }
            // An exception must not pass through libjpeg's frames.
            try {
                chunk->insert(chunk->end(), bytes, bytes + count);
                d.iccBytes += count;
            } catch (const std::bad_alloc&) {
                d.iccBroken = true;
            }
        });
    return TRUE;
}

// The scan limit.

void checkScans(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (cinfo->is_decompressor && decompress->input_scan_number > MaxJpegScans) {
        failJpegStep(decompressorOf(cinfo), "the file has too many scans");
    }
}

} // namespace

bool createDecompressor(LibjpegDecompressor& d, int fd) {
    // jpeg_CreateDecompress keeps err and client_data; every hook finds `d` through the latter.
    d.cinfo.client_data = &d;
    d.cinfo.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = leaveWithError;
    d.errors.emit_message = noteWarning;
    d.errors.output_message = printNothing;
    d.message[0] = '\0';
    return runTrapped(d, [&d, fd] {
        jpeg_CreateDecompress(&d.cinfo, JPEG_LIB_VERSION, sizeof d.cinfo);
        d.cinfo.mem->max_memory_to_use = MaxJpegWorkingMemory;

        d.fd = fd;
        d.atEnd = false;
        d.fileEndRow = 0;
        d.fileEndScan = 0;
        d.dataEnded = false;
        d.dataEndRow = 0;
        d.dataEndScan = 0;
        d.dataEndMarker = 0;
        d.source.init_source = startReading;
        d.source.fill_input_buffer = fillBuffer;
        d.source.skip_input_data = skipBytes;
        d.source.resync_to_restart = jpeg_resync_to_restart;
        d.source.term_source = stopReading;
        d.source.next_input_byte = nullptr;
        d.source.bytes_in_buffer = 0;
        d.cinfo.src = &d.source;

        d.exifFound = false;
        d.exifSize = 0;
        jpeg_set_marker_processor(&d.cinfo, JPEG_APP0 + 1, readApp1);

        d.iccChunkCount = 0;
        d.iccBytes = 0;
        d.iccBroken = false;
        jpeg_set_marker_processor(&d.cinfo, JPEG_APP0 + 2, readApp2);

        d.scanLimit.progress_monitor = checkScans;
        d.cinfo.progress = &d.scanLimit;
    });
}

void destroyDecompressor(LibjpegDecompressor& d) {
    jpeg_destroy_decompress(&d.cinfo);
}

void failJpegStep(LibjpegDecompressor& d, const char* message) {
    std::strncpy(d.message, message, sizeof d.message - 1);
    d.message[sizeof d.message - 1] = '\0';
    std::longjmp(d.jump, 1);
}

std::optional<std::vector<unsigned char>> embeddedIccProfile(const LibjpegDecompressor& d) {
    if (d.iccBroken || d.iccChunkCount == 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> profile;
    profile.reserve(d.iccBytes);
    for (int number = 1; number <= d.iccChunkCount; ++number) {
        const std::vector<unsigned char>& chunk = d.iccChunks[static_cast<std::size_t>(number)];
        if (chunk.empty()) {
            return std::nullopt;
        }
        profile.insert(profile.end(), chunk.begin(), chunk.end());
    }
    return profile;
}

bool imageDataFollows(LibjpegDecompressor& d) {
    if (d.source.bytes_in_buffer == 0 && !d.atEnd) {
        fillBuffer(&d.cinfo);
    }
    if (d.atEnd) {
        return false;
    }
    const JOCTET* next = d.source.next_input_byte;
    const bool endsAtOnce = d.source.bytes_in_buffer >= 2 && next[0] == 0xFF && next[1] == JPEG_EOI;
    return !endsAtOnce;
}

} // namespace host
