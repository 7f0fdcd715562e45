#include "host/picture/jpeg/ArithmeticTail.h"

#include "host/picture/jpeg/FileSource.h"
#include "host/picture/jpeg/LibjpegHooks.h"

#include <jpegint.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// The decoder holds a few bytes read ahead when it meets the end, and its zeros give every
// decision the encoder left to them; the ones that bring news (an AC coefficient's sign, a
// refinement bit, a DC value that changes) come as often as a coin comes up heads: a sound
// file's tail holds a few dozen at most. Far more news than this is made up.
constexpr int MostNewsAfterTheEnd = 256;

// Nor does a sound file's tail bring news far from where the decoder met the end: past the next
// row of blocks, and past this many MCUs in a narrow picture.
constexpr JDIMENSION RowsOfNewsAfterTheEnd = 2;
constexpr JDIMENSION McusOfNewsAfterTheEnd = 4096;

ArithmeticTail& tailOf(j_decompress_ptr cinfo) {
    return LibjpegHooks::of(cinfo).tail();
}

} // namespace

void ArithmeticTail::install(j_decompress_ptr cinfo) {
    libjpegStartPass_ = cinfo->entropy->start_pass;
    cinfo->entropy->start_pass = startPass;
    startScan(cinfo);
}

std::optional<JDIMENSION> ArithmeticTail::repeatsFrom() const {
    if (!inTail_ || intervalTail_ || skipping_) {
        return std::nullopt;
    }
    return quietFrom_;
}

void ArithmeticTail::startPass(j_decompress_ptr cinfo) {
    ArithmeticTail& tail = tailOf(cinfo);
    (*tail.libjpegStartPass_)(cinfo);
    tail.startScan(cinfo);
}

boolean ArithmeticTail::decodeMcu(j_decompress_ptr cinfo, JBLOCKROW* blocks) {
    return tailOf(cinfo).decode(cinfo, blocks);
}

void ArithmeticTail::startScan(j_decompress_ptr cinfo) {
    // libjpeg sets the decoding method for each scan as it starts.
    libjpegDecodeMcu_ = cinfo->entropy->decode_mcu;
    cinfo->entropy->decode_mcu = decodeMcu;
    firstDcScan_ = cinfo->Ss == 0 && cinfo->Ah == 0;
    mcus_ = 0;
    lastDc_.fill(0);
    skipping_ = false;
    inTail_ = false;
    intervalTail_ = false;
}

boolean ArithmeticTail::decode(j_decompress_ptr cinfo, JBLOCKROW* blocks) {
    if (skipping_) {
        return TRUE;
    }
    // A restart begins a new interval with data of its own, after the marker that ended the
    // last one; after any other end the decoder restarts on zeros.
    const bool restarts =
        cinfo->restart_interval != 0 && mcus_ != 0 && mcus_ % cinfo->restart_interval == 0;
    if (restarts && intervalTail_) {
        inTail_ = false;
    }
    ++mcus_;
    const JDIMENSION row = cinfo->input_iMCU_row;
    const bool watching = inTail_;
    if (watching) {
        for (int b = 0; b < cinfo->blocks_in_MCU; ++b) {
            std::memcpy(before_[static_cast<std::size_t>(b)], blocks[b][0], sizeof(JBLOCK));
        }
    }
    const boolean result = (*libjpegDecodeMcu_)(cinfo, blocks);
    if (watching) {
        lookForNews(cinfo, blocks, row);
    } else if (cinfo->unread_marker != 0 || source_.readsTrailingZeros()) {
        metMarker(cinfo, row);
    }
    if (firstDcScan_) {
        for (int b = 0; b < cinfo->blocks_in_MCU; ++b) {
            lastDc_[static_cast<std::size_t>(cinfo->MCU_membership[b])] = blocks[b][0][0];
        }
    }
    return result;
}

void ArithmeticTail::metMarker(j_decompress_ptr cinfo, JDIMENSION row) {
    const int marker = cinfo->unread_marker;
    inTail_ = true;
    tailRow_ = row;
    tailMcu_ = mcus_;
    news_ = 0;
    quietFrom_ = row + 1;
    intervalTail_ =
        cinfo->restart_interval != 0 && marker == JPEG_RST0 + cinfo->marker->next_restart_num;
    if (intervalTail_) {
        return;
    }
    if (marker == JPEG_EOI && source_.reachedFileEnd() && source_.endedInsideData()) {
        endData(cinfo, DataEnd::How::FileEnd);
    } else if (isRestartMarker(marker) && cinfo->restart_interval != 0) {
        endData(cinfo, DataEnd::How::Marker);
    }
}

void ArithmeticTail::lookForNews(j_decompress_ptr cinfo, JBLOCKROW* blocks, JDIMENSION row) {
    bool news = false;
    for (int b = 0; b < cinfo->blocks_in_MCU; ++b) {
        const JCOEF* now = blocks[b][0];
        const JCOEF* was = before_[static_cast<std::size_t>(b)];
        int first = 0;
        if (firstDcScan_) {
            news = news || now[0] != lastDc_[static_cast<std::size_t>(cinfo->MCU_membership[b])];
            first = 1;
        }
        for (int k = first; k < DCTSIZE2; ++k) {
            if (now[k] != was[k]) {
                ++news_;
                news = true;
            }
        }
    }
    if (!news) {
        return;
    }
    quietFrom_ = row + 1;
    // The MCUs of a row of blocks: a scan of one component has as many rows of them in it as
    // the component has samples down.
    const JDIMENSION mcusPerRow =
        cinfo->MCUs_per_row * static_cast<JDIMENSION>(cinfo->comps_in_scan == 1
                                                          ? cinfo->cur_comp_info[0]->v_samp_factor
                                                          : 1);
    const JDIMENSION reach = std::max(RowsOfNewsAfterTheEnd * mcusPerRow, McusOfNewsAfterTheEnd);
    if (mcus_ - tailMcu_ > reach || news_ > MostNewsAfterTheEnd) {
        endData(cinfo, DataEnd::How::MadeUp);
    }
}

void ArithmeticTail::endData(j_decompress_ptr cinfo, DataEnd::How how) {
    end_.reached(how, tailRow_, cinfo->input_scan_number);
    skipping_ = true;
    if (how != DataEnd::How::Marker) {
        // What the scan holds past here is not read, nor is any later scan.
        cinfo->unread_marker = JPEG_EOI;
    }
}

} // namespace host
