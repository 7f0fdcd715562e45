#include "host/picture/jpeg/ScanWork.h"

#include "host/picture/PictureLimits.h"
#include "host/picture/jpeg/CompactCoefficients.h"
#include "host/picture/jpeg/FileSource.h"
#include "host/picture/jpeg/LibjpegHooks.h"

#include <jpegint.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <unistd.h>

namespace host {

namespace {

// The bounds, derived from real photos: Debian's desktop backgrounds (mate-backgrounds,
// plasma-workspace-wallpapers: 187 files up to 5640x3172), each as it is and made progressive and
// arithmetic-coded progressive with jpegtran, and photos of theirs scaled up smoothly to 12000x9000
// (4:2:0) and 8000x6000 (4:4:4) and stored progressive at qualities 10 to 85, as small as 410 KB.
// Counted before each row of blocks, against the entropy-coded bytes the scans have read up to that
// row: marker segments, fill bytes and garbage between scans buy no work.
//
// Blocks visited, over all scans: any file may have a picture of about a megapixel decoded in
// full; beyond that, the most the photos reach at any point is 86 blocks a byte (28 over a whole
// file), arithmetic-coded and smooth; 256 leaves three times that.
constexpr std::int64_t FreeVisits = std::int64_t{1} << 20;
constexpr std::int64_t VisitsPerByte = 256;

// The memory that scans have made the coefficients take: with libjpeg's own store, 128 bytes for
// each block they have written (made resident); with the compact one, what it holds. Any file may
// hold 16 MiB, the most any load may hold beyond the picture it shows (headers do not count as
// data: a flat 2000x1500 arithmetic-coded progressive picture holds a few dozen bytes of it).
// Beyond that, a Huffman-coded scan spends at least one bit on each block it brings in (its DC
// code), so a sound file never writes more than 8 blocks a byte: 16 blocks is twice that.
// Arithmetic coding has no such floor; the smoothest photos reach 31 blocks a byte: 64 is twice
// that too. (At 128, a 13 KB file of flat arithmetic data claiming 65500x45020 pixels held
// 214 MiB.)
constexpr std::int64_t FreeCoefficientBytes = std::int64_t{16} << 20;
constexpr std::int64_t CoefficientBytesPerHuffmanByte = 16 * std::int64_t{sizeof(JBLOCK)};
constexpr std::int64_t CoefficientBytesPerArithmeticByte = 64 * std::int64_t{sizeof(JBLOCK)};

// A scan out of order (libjpeg's warning of a bogus progression: one that refines what no scan
// has sent, or sends again what is known) is no part of a sound file; it gets nothing free.

// Each scan is a pass over the picture; real photos have about ten.
constexpr int MostScans = 1000;

// Of the memory that this machine has free, the share a picture's coefficients may take, so that
// showing one never drives it into swap.
constexpr std::int64_t ShareOfFreeMemory = 2;

std::int64_t roundedUp(JDIMENSION length, int multiple) {
    const auto m = static_cast<std::int64_t>(multiple);
    return (static_cast<std::int64_t>(length) + m - 1) / m * m;
}

// What this machine has free for a new allocation without swapping (MemAvailable), in bytes.
std::int64_t availableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string field;
    std::int64_t kilobytes = 0;
    while (meminfo >> field >> kilobytes) {
        if (field == "MemAvailable:") {
            return kilobytes * 1024;
        }
        meminfo.ignore(64, '\n');
    }
    // Without the kernel's estimate: the memory not in use at all.
    return static_cast<std::int64_t>(sysconf(_SC_AVPHYS_PAGES)) * sysconf(_SC_PAGESIZE);
}

} // namespace

void ScanWork::allowCoefficients(jpeg_decompress_struct& cinfo) {
    mostCoefficientBytes_ = availableMemory() / ShareOfFreeMemory;
    if (coefficients_ != nullptr) {
        // Held by the compact store, which the checks before each row follow; libjpeg's working
        // memory is capped like the pixels.
        cinfo.mem->max_memory_to_use = static_cast<long>(MaxPictureBytes);
        return;
    }
    std::int64_t bytes = 0;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info& comp = cinfo.comp_info[ci];
        bytes += roundedUp(comp.width_in_blocks, comp.h_samp_factor) *
                 roundedUp(comp.height_in_blocks, comp.v_samp_factor) *
                 static_cast<std::int64_t>(sizeof(JBLOCK));
    }
    if (bytes > mostCoefficientBytes_) {
        failJpegStep(reinterpret_cast<j_common_ptr>(&cinfo),
                     "the picture needs more memory than this machine has free");
    }
    // The coefficients become resident only as scans write them, which the checks follow.
    cinfo.mem->max_memory_to_use = static_cast<long>(MaxPictureBytes + bytes);
}

void ScanWork::beforeStep(j_decompress_ptr cinfo) {
    if (cinfo->input_scan_number > MostScans) {
        failJpegStep(reinterpret_cast<j_common_ptr>(cinfo), "the file has too many scans");
    }
    // Between the scans, libjpeg reads markers; within one, its coefficient controller the data.
    const bool inScan = cinfo->inputctl->consume_input == cinfo->coef->consume_data;
    if (inScan && !inScan_) {
        source_.scanStarted();
        scanOutOfOrder_ = nextScanOutOfOrder_;
        nextScanOutOfOrder_ = false;
        scanVisitsDone_ = 0;
        scanRowVisits_ = 0;
        scanDataBefore_ = source_.scanDataRead();
    } else if (!inScan) {
        source_.scanEnded();
    }
    inScan_ = inScan;
    // The output is a pass over every block too, paid for like the scans' once they are read.
    if (cinfo->global_state == DSTATE_SCANNING && cinfo->inputctl->has_multiple_scans &&
        !outputCounted_) {
        outputCounted_ = true;
        for (int ci = 0; ci < cinfo->num_components; ++ci) {
            const jpeg_component_info& comp = cinfo->comp_info[ci];
            visited_ += static_cast<std::int64_t>(comp.width_in_blocks) * comp.height_in_blocks;
        }
        if (visited_ > FreeVisits + VisitsPerByte * source_.scanDataRead()) {
            failJpegStep(reinterpret_cast<j_common_ptr>(cinfo),
                         "the file asks for far more decoding than its bytes hold");
        }
    }
    // Only while jpeg_start_decompress reads a file of several scans whole.
    if (cinfo->global_state == DSTATE_PRELOAD && inScan) {
        beforeRow(cinfo);
    }
}

void ScanWork::beforeRow(j_decompress_ptr cinfo) {
    // A scan that is skipped does no work.
    if (coefficients_ != nullptr && coefficients_->skips(*cinfo)) {
        return;
    }
    const JDIMENSION row = cinfo->input_iMCU_row;
    scanVisitsDone_ += scanRowVisits_;
    scanRowVisits_ = 0;
    for (int k = 0; k < cinfo->comps_in_scan; ++k) {
        const jpeg_component_info& comp = *cinfo->cur_comp_info[k];
        const auto down = static_cast<JDIMENSION>(comp.v_samp_factor);
        if (cinfo->comps_in_scan == 1) {
            const JDIMENSION rows = std::min(down, comp.height_in_blocks - row * down);
            scanRowVisits_ += static_cast<std::int64_t>(comp.width_in_blocks) * rows;
        } else {
            scanRowVisits_ += static_cast<std::int64_t>(cinfo->MCUs_per_row) * comp.MCU_blocks;
        }
        // libjpeg clears the rows of coefficients it is about to write, so they become resident.
        const std::int64_t reach =
            std::min<std::int64_t>(static_cast<std::int64_t>(row + 1) * down,
                                   roundedUp(comp.height_in_blocks, comp.v_samp_factor));
        JDIMENSION& written = rowsWritten_[static_cast<std::size_t>(comp.component_index)];
        if (reach > written) {
            written_ += (reach - written) * roundedUp(comp.width_in_blocks, comp.h_samp_factor);
            written = static_cast<JDIMENSION>(reach);
        }
    }
    visited_ += scanRowVisits_;
    const std::int64_t bytes = source_.scanDataRead();
    if (visited_ > FreeVisits + VisitsPerByte * bytes) {
        failJpegStep(reinterpret_cast<j_common_ptr>(cinfo),
                     "the file asks for far more decoding than its bytes hold");
    }
    // A scan out of order pays for its rows with its own bytes; past that its data ends, and so
    // does the file's.
    if (scanOutOfOrder_ && cinfo->unread_marker == 0 &&
        scanVisitsDone_ > VisitsPerByte * (bytes - scanDataBefore_)) {
        cinfo->unread_marker = JPEG_EOI;
    }
    const std::int64_t perByte =
        cinfo->arith_code ? CoefficientBytesPerArithmeticByte : CoefficientBytesPerHuffmanByte;
    const std::int64_t held = coefficients_ != nullptr
                                  ? coefficients_->bytesHeld()
                                  : written_ * static_cast<std::int64_t>(sizeof(JBLOCK));
    if (held > FreeCoefficientBytes + perByte * bytes) {
        failJpegStep(reinterpret_cast<j_common_ptr>(cinfo),
                     "the file asks for far more memory than its bytes hold");
    }
    if (held > mostCoefficientBytes_) {
        failJpegStep(reinterpret_cast<j_common_ptr>(cinfo),
                     "the picture needs more memory than this machine has free");
    }
}

} // namespace host
