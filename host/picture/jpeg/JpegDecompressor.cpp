#include "host/picture/jpeg/JpegDecompressor.h"

#include "host/picture/Picture.h"
#include "host/picture/PictureLimits.h"

#include <jerror.h>
#include <jpegint.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace host {

namespace {

// How many blocks a single-scan file's data may give. A Huffman code is at least one bit long,
// and each block has at least two: its DC difference and, at the least, its end of block; so a
// Huffman-coded file holds at most 4 blocks a byte. Arithmetic coding has no such floor: beyond the
// first half million blocks, Debian's 187 backgrounds stored arithmetic-coded and photos of
// theirs scaled up smoothly to 12000x9000 and 8000x6000 at qualities 10 to 85 reach 9.2 blocks a
// byte at any point; 20 is more than twice the most. A file whose data gives more is making them
// up (a run of zeros in an arithmetic-coded file's data, restart intervals without data). (With a
// million free and 32 a byte, claims of 65500x65500 pixels that the cost fuzzer grows to 40 KB of
// data decoded 2.4 million blocks, for 60 ms.)
constexpr std::int64_t MostBlocksPerHuffmanByte = 4;
constexpr std::int64_t FreeArithmeticBlocks = std::int64_t{1} << 19;
constexpr std::int64_t MostBlocksPerArithmeticByte = 20;

// What libjpeg gives for a block without data, in the output's colour space: every component
// 128, converted as libjpeg converts it (YCCK's colours come out inverted, 127).
std::array<uchar, 4> emptyBlockPixel(J_COLOR_SPACE space) {
    switch (space) {
    case JCS_CMYK:
        return {128, 128, 128, 128};
    case JCS_YCCK:
        return {127, 127, 127, 128};
    default: {
        std::array<uchar, 4> pixel{};
        const QRgb grey = qRgb(128, 128, 128);
        std::memcpy(pixel.data(), &grey, sizeof grey);
        return pixel;
    }
    }
}

} // namespace

void failJpegStep(j_common_ptr cinfo, const char* why) {
    auto& trap = *reinterpret_cast<JpegDecompressor::ErrorTrap*>(cinfo->err);
    std::strncpy(trap.message, why, sizeof trap.message - 1);
    trap.message[sizeof trap.message - 1] = '\0';
    std::longjmp(trap.jump, 1);
}

void needEveryScan(j_common_ptr cinfo) {
    auto& trap = *reinterpret_cast<JpegDecompressor::ErrorTrap*>(cinfo->err);
    trap.everyScanNeeded = true;
    std::longjmp(trap.jump, 1);
}

JpegDecompressor::JpegDecompressor(int fd, bool decodeEveryScan)
    : source_(fd), tail_(end_, source_), work_(source_), decodeEveryScan_(decodeEveryScan),
      hooks_(*this, source_, segments_, tail_, work_) {
    // jpeg_CreateDecompress keeps err and client_data.
    cinfo_.client_data = &hooks_;
    cinfo_.err = jpeg_std_error(&trap_.pub);
    trap_.pub.error_exit = leaveWithError;
    trap_.pub.emit_message = noteWarning;
    trap_.pub.output_message = printNothing;
    try {
        trapped([this] {
            jpeg_CreateDecompress(&cinfo_, JPEG_LIB_VERSION, sizeof cinfo_);
            // libjpeg's working memory is capped like the pixels; a file of several scans may
            // have its coefficients held beyond that (ScanWork).
            cinfo_.mem->max_memory_to_use = MaxPictureBytes;
            hooks_.install(cinfo_);
        });
    } catch (const PictureLoadError&) {
        jpeg_destroy_decompress(&cinfo_);
        throw;
    }
}

// Safe on a decompressor that failed half-way: libjpeg frees what it holds.
JpegDecompressor::~JpegDecompressor() {
    jpeg_destroy_decompress(&cinfo_);
}

void JpegDecompressor::readHeader() {
    bool dataFollows = false;
    trapped([this, &dataFollows] {
        jpeg_read_header(&cinfo_, TRUE);
        dataFollows = source_.dataFollows(&cinfo_);
    });
    if (!dataFollows) {
        throw PictureLoadError("the file ends before its picture data");
    }
}

QSize JpegDecompressor::storedSize() const {
    return {static_cast<int>(cinfo_.image_width), static_cast<int>(cinfo_.image_height)};
}

QSize JpegDecompressor::prepareScale(int numerator, bool cheapest, J_COLOR_SPACE output) {
    trapped([this, numerator, cheapest, output] {
        cinfo_.scale_num = static_cast<unsigned>(numerator);
        cinfo_.scale_denom = 8;
        cinfo_.out_color_space = output;
        if (cheapest) {
            cinfo_.dct_method = JDCT_IFAST;
            cinfo_.do_fancy_upsampling = FALSE;
            cinfo_.do_block_smoothing = FALSE;
        }
        jpeg_calc_output_dimensions(&cinfo_);
    });
    if (cinfo_.output_components != 4) {
        throw PictureLoadError("unexpected JPEG output layout");
    }
    return {static_cast<int>(cinfo_.output_width), static_cast<int>(cinfo_.output_height)};
}

void JpegDecompressor::decodeInto(DecodedRows& rows) {
    bool multipleScans = false;
    trapped([this, &multipleScans] {
        multipleScans = jpeg_has_multiple_scans(&cinfo_) != 0;
        if (multipleScans && CompactCoefficients::suits(cinfo_)) {
            coefficients_.emplace(source_, decodeEveryScan_);
            hooks_.useCompactCoefficients(cinfo_, *coefficients_);
            work_.useCompactCoefficients(*coefficients_);
        }
        if (multipleScans) {
            work_.allowCoefficients(cinfo_);
        }
        jpeg_start_decompress(&cinfo_);
    });
    if (cinfo_.output_components != 4) {
        throw PictureLoadError("unexpected JPEG output layout");
    }
    if (multipleScans) {
        decodeScans(rows);
    } else {
        decodeOneScan(rows);
    }
}

void JpegDecompressor::decodeOneScan(DecodedRows& rows) {
    const auto height = static_cast<int>(cinfo_.output_height);
    const std::size_t rowBytes = static_cast<std::size_t>(cinfo_.output_width) * 4;
    // The last row decoded, kept while an arithmetic decoder may be found repeating it.
    std::vector<uchar> lastRow;
    int y = 0;
    while (y < height) {
        if (end_.ended() && y >= rowsWithData()) {
            break;
        }
        if (!lastRow.empty() && repeatsFrom(y)) {
            rows.repeat(y, lastRow.data());
            return;
        }
        const int got = readRows(rows, y);
        // A row more is let through, for the decoder's look-ahead.
        if (const std::int64_t held = blocksHeld();
            !end_.ended() && blocksDecoded() > held + blocksPerRow()) {
            end_.reached(DataEnd::How::MadeUp, static_cast<JDIMENSION>(held / blocksPerRow()), 1);
        }
        if (end_.ended() && end_.row() == 0) {
            throw PictureLoadError("the file ends within its first row of blocks");
        }
        if (tail_.repeatsFrom()) {
            const uchar* last = rows.rowsAt(y) + (got - 1) * rows.stride();
            lastRow.assign(last, last + rowBytes);
        }
        rows.filled(y, got);
        y += got;
    }
    if (y < height) {
        const std::array<uchar, 4> grey = emptyBlockPixel(cinfo_.jpeg_color_space);
        std::vector<uchar> row(rowBytes);
        for (std::size_t x = 0; x < rowBytes; x += grey.size()) {
            std::memcpy(row.data() + x, grey.data(), grey.size());
        }
        rows.repeat(y, row.data());
    }
}

void JpegDecompressor::decodeScans(DecodedRows& rows) {
    if (end_.endsTheFile() && end_.scan() <= 1) {
        throw PictureLoadError("the file ends within its first scan");
    }
    const auto height = static_cast<int>(cinfo_.output_height);
    for (int y = 0; y < height;) {
        const int got = readRows(rows, y);
        rows.filled(y, got);
        y += got;
    }
}

// Decodes the next rows, from row `y` on, into `rows`, and tells how many.
int JpegDecompressor::readRows(DecodedRows& rows, int y) {
    const int count =
        std::min({RowsPerBand, rows.roomAt(y), static_cast<int>(cinfo_.output_height) - y});
    uchar* const first = rows.rowsAt(y);
    const qsizetype stride = rows.stride();
    JDIMENSION got = 0;
    trapped([this, first, stride, count, &got] {
        JSAMPROW pointers[RowsPerBand];
        for (int k = 0; k < count; ++k) {
            pointers[k] = first + k * stride;
        }
        got = jpeg_read_scanlines(&cinfo_, pointers, static_cast<JDIMENSION>(count));
    });
    if (got == 0) {
        throw PictureLoadError("no rows decoded");
    }
    return static_cast<int>(got);
}

// The most blocks the data read so far of a single-scan file can give.
std::int64_t JpegDecompressor::blocksHeld() const {
    const std::int64_t bytes = source_.scanDataRead();
    if (cinfo_.arith_code) {
        return FreeArithmeticBlocks + MostBlocksPerArithmeticByte * bytes;
    }
    return MostBlocksPerHuffmanByte * bytes;
}

std::int64_t JpegDecompressor::blocksDecoded() const {
    return static_cast<std::int64_t>(cinfo_.input_iMCU_row) * blocksPerRow();
}

// The blocks of one iMCU row of the scan.
std::int64_t JpegDecompressor::blocksPerRow() const {
    if (cinfo_.comps_in_scan == 1) {
        const jpeg_component_info& comp = *cinfo_.cur_comp_info[0];
        return static_cast<std::int64_t>(comp.width_in_blocks) * comp.v_samp_factor;
    }
    return static_cast<std::int64_t>(cinfo_.MCUs_per_row) * cinfo_.blocks_in_MCU;
}

// Whether, from output row `y` on, every row is the one before it: the arithmetic decoder has
// only repeated its blocks from an iMCU row on, and that row lies above every block that row
// `y - 1` blends with (one row of blocks up, where the upsampling reaches).
bool JpegDecompressor::repeatsFrom(int y) const {
    const std::optional<JDIMENSION> quiet = tail_.repeatsFrom();
    return quiet && y > 0 && static_cast<JDIMENSION>((y - 1) / rowsPerBlockRow()) >= *quiet + 1;
}

// The rows libjpeg decodes of a single-scan file whose data ended early: the row of blocks in
// which it ended, and the next one, whose top rows its upsampling still blends with the last
// decoded blocks. Every row after them is plain mid grey.
int JpegDecompressor::rowsWithData() const {
    return static_cast<int>(std::min<std::int64_t>(
        cinfo_.output_height, (static_cast<std::int64_t>(end_.row()) + 2) * rowsPerBlockRow()));
}

int JpegDecompressor::rowsPerBlockRow() const {
    return cinfo_.max_v_samp_factor * cinfo_.min_DCT_scaled_size;
}

void JpegDecompressor::failed() const {
    if (trap_.everyScanNeeded) {
        throw CompactCoefficients::EveryScanNeeded{};
    }
    throw PictureLoadError(std::string("JPEG: ") + trap_.message);
}

// Fatal errors jump back to the step that was running, with their text kept, instead of ending
// the process.
void JpegDecompressor::leaveWithError(j_common_ptr cinfo) {
    auto& trap = *reinterpret_cast<ErrorTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap.message);
    std::longjmp(trap.jump, 1);
}

// Warnings are counted; libjpeg recovers from them on its own. The ones that say a scan's
// Huffman-coded data ran out, or its arithmetic coding went wrong, are where the data ended.
void JpegDecompressor::noteWarning(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return;
    }
    ++cinfo->err->num_warnings;
    if (!cinfo->is_decompressor) {
        return;
    }
    JpegDecompressor& self = LibjpegHooks::of(cinfo).decompressor();
    if (cinfo->err->msg_code == JWRN_HIT_MARKER) {
        self.hitMarker();
    } else if (cinfo->err->msg_code == JWRN_BOGUS_PROGRESSION) {
        self.work_.noteScanOutOfOrder();
    } else if (cinfo->err->msg_code == JWRN_ARITH_BAD_CODE) {
        // The arithmetic decoder gives nothing more of the scan, up to a restart.
        self.end_.reached(DataEnd::How::Broken, self.cinfo_.input_iMCU_row,
                          self.cinfo_.input_scan_number);
    }
}

void JpegDecompressor::printNothing(j_common_ptr) {}

// libjpeg asks this where a restart marker is due and another marker stands: the data ends
// there, though libjpeg would take it up again after the marker.
boolean JpegDecompressor::resync(j_decompress_ptr cinfo, int desired) {
    LibjpegHooks::of(cinfo).decompressor().dataEndsAtMarker();
    return jpeg_resync_to_restart(cinfo, desired);
}

// The Huffman decoder met a marker where data should be. A restart marker that is the one due
// cuts only its restart interval short: decoding resumes after it.
void JpegDecompressor::hitMarker() {
    const int marker = cinfo_.unread_marker;
    if (cinfo_.restart_interval != 0 && isRestartMarker(marker) &&
        marker == JPEG_RST0 + cinfo_.marker->next_restart_num) {
        return;
    }
    dataEndsAtMarker();
}

void JpegDecompressor::dataEndsAtMarker() {
    DataEnd::How how = DataEnd::How::Marker;
    if (cinfo_.unread_marker == JPEG_EOI) {
        how = source_.reachedFileEnd() && source_.endedInsideData() ? DataEnd::How::FileEnd
                                                                    : DataEnd::How::ImageEnd;
    }
    end_.reached(how, cinfo_.input_iMCU_row, cinfo_.input_scan_number);
}

} // namespace host
