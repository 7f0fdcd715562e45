#pragma once

// clang-format off
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
// clang-format on

#include <array>
#include <csetjmp>
#include <cstddef>
#include <optional>
#include <vector>

namespace host {

// One libjpeg decompressor with the hooks it calls back while it decodes a file: the error trap,
// the file source, the keepers of the EXIF block and the ICC profile, and the scan limit. An
// error's jump may leave any step that uses it: nothing here is half-built when libjpeg fails.
// About 130 KB, so it belongs on the heap.
struct LibjpegDecompressor {
    jpeg_decompress_struct cinfo;

    // Fatal errors jump back to the step that was running, with their text kept, instead of
    // ending the process. Warnings (corrupt data, a premature end) are counted silently;
    // libjpeg recovers from them on its own.
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    // The file, read in blocks from its current offset. At its end libjpeg gets an end-of-image
    // marker, so a cut-off file decodes as far as its data goes (libjpeg fills the missing rest).
    jpeg_source_mgr source;
    int fd;
    // The whole file has been read; what libjpeg gets now is the end-of-image marker. The
    // iMCU row and the scan being decoded when the file ended (scan 0: before the first).
    bool atEnd;
    JDIMENSION fileEndRow;
    int fileEndScan;
    JOCTET buffer[64 * 1024];

    // The entropy-coded data of a scan ran out before the scan's last block: the file is cut
    // off, or a marker stands where data should be. libjpeg goes on with empty blocks from there
    // (its mid grey). Where that happened: the iMCU row and the scan being decoded, and the
    // marker met (JPEG_EOI when the file is cut off).
    bool dataEnded;
    JDIMENSION dataEndRow;
    int dataEndScan;
    int dataEndMarker;

    // The first EXIF block (APP1 segment starting "Exif\0\0"), without the signature. Held in a
    // fixed buffer: however many APP1 segments a file has, they cost no memory.
    bool exifFound;
    std::size_t exifSize;
    unsigned char exif[65536];

    // The chunks of an embedded ICC profile (APP2 segments starting "ICC_PROFILE\0"), at the
    // number each gives itself (1 to 255). Kept only while they add up to no more than a
    // profile may hold; a file whose chunks break that or disagree has no usable profile.
    std::array<std::vector<unsigned char>, 256> iccChunks;
    int iccChunkCount;
    std::size_t iccBytes;
    bool iccBroken;

    // Ends decoding with an error once the input has too many scans.
    jpeg_progress_mgr scanLimit;
};

// Creates the decompressor of `d`, reading the file open at `fd` from its current offset, with
// every hook in place. False when libjpeg fails, `d.message` saying why. Either way, `d` is then
// to be destroyed with destroyDecompressor.
bool createDecompressor(LibjpegDecompressor& d, int fd);

// Safe on a decompressor that was never created or failed half-way.
void destroyDecompressor(LibjpegDecompressor& d);

// Runs `step`, a few plain calls into libjpeg, and tells whether it ran to its end. When libjpeg
// reports an error the step is left at once and false is returned, `d.message` saying why.
// The jump skips the frames in between, so `step` must not create objects with destructors, and
// nothing past the error may be used but destroyDecompressor.
template <class Step>
bool runTrapped(LibjpegDecompressor& d, Step&& step) {
    if (setjmp(d.jump) != 0) {
        return false;
    }
    step();
    return true;
}

// Ends the running step with `message`, as a libjpeg error would. Only inside a trapped step.
[[noreturn]] void failJpegStep(LibjpegDecompressor& d, const char* message);

// The embedded ICC profile, its chunks put together in their order; nothing when the file has
// none, or its chunks are missing, repeated or disagree on their number.
std::optional<std::vector<unsigned char>> embeddedIccProfile(const LibjpegDecompressor& d);

// Whether entropy-coded data follows the header that jpeg_read_header has just read: a file that
// ends there, or whose next marker ends the image, has no picture to show. Only inside a trapped
// step (it may read the file).
bool imageDataFollows(LibjpegDecompressor& d);

} // namespace host
