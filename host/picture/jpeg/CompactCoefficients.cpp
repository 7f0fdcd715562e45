#include "host/picture/jpeg/CompactCoefficients.h"

#include "host/picture/jpeg/BlockRecord.h"
#include "host/picture/jpeg/FileSource.h"
#include "host/picture/jpeg/LibjpegHooks.h"
#include "host/picture/jpeg/ScaledIdct.h"

#include <jpegint.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

JDIMENSION roundedUp(JDIMENSION length, int multiple) {
    const auto m = static_cast<JDIMENSION>(multiple);
    return (length + m - 1) / m * m;
}

// How many of the blocks of component `comp` lie in the iMCU row `row` of `total`, as libjpeg's
// output side counts them (the last iMCU row may hold fewer).
int blockRowsIn(const jpeg_component_info& comp, JDIMENSION row, JDIMENSION total) {
    if (row + 1 < total) {
        return comp.v_samp_factor;
    }
    const auto left =
        static_cast<int>(comp.height_in_blocks % static_cast<JDIMENSION>(comp.v_samp_factor));
    return left == 0 ? comp.v_samp_factor : left;
}

} // namespace

bool CompactCoefficients::suits(const jpeg_decompress_struct& cinfo) {
    return cinfo.min_DCT_scaled_size < DCTSIZE;
}

jvirt_barray_ptr CompactCoefficients::requestOneBlock(j_common_ptr cinfo, int pool, boolean preZero,
                                                      JDIMENSION, JDIMENSION, JDIMENSION) {
    return LibjpegHooks::of(cinfo).requestBlockArray(cinfo, pool, preZero, 1, 1, 1);
}

void CompactCoefficients::install(j_decompress_ptr cinfo) {
    std::vector<CoefficientStore::Component> components;
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        const jpeg_component_info& comp = cinfo->comp_info[ci];
        components.push_back({roundedUp(comp.width_in_blocks, comp.h_samp_factor),
                              roundedUp(comp.height_in_blocks, comp.v_samp_factor),
                              coefficientsTheIdctReads(comp.DCT_scaled_size)});
    }
    store_ = std::make_unique<CoefficientStore>(std::move(components));
    for (std::size_t b = 0; b < mcu_.size(); ++b) {
        mcuBlocks_[b] = &mcu_[b];
    }
    // Freed with the picture's other memory, as libjpeg's own controller is.
    auto* controller = static_cast<jpeg_d_coef_controller*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(jpeg_d_coef_controller)));
    controller->start_input_pass = startInputPass;
    controller->consume_data = consumeData;
    controller->start_output_pass = startOutputPass;
    controller->decompress_data = decompressData;
    controller->coef_arrays = nullptr;
    const bool consuming = cinfo->inputctl->consume_input == cinfo->coef->consume_data;
    cinfo->coef = controller;
    // libjpeg has begun the first scan with its own controller: this one takes it up.
    if (consuming) {
        cinfo->inputctl->consume_input = consumeData;
        startInputPass(cinfo);
    }
}

bool CompactCoefficients::skips(const jpeg_decompress_struct& cinfo) const {
    return !decodeEveryScan_ && cinfo.progressive_mode && cinfo.Ss > 0 &&
           cinfo.comps_in_scan == 1 && cinfo.cur_comp_info[0]->DCT_scaled_size == 1;
}

CompactCoefficients& CompactCoefficients::of(j_decompress_ptr cinfo) {
    return LibjpegHooks::of(cinfo).coefficients();
}

void CompactCoefficients::startInputPass(j_decompress_ptr cinfo) {
    CompactCoefficients& self = of(cinfo);
    cinfo->input_iMCU_row = 0;
    self.startRow(cinfo);
    self.skipping_ = self.skips(*cinfo);
    self.sendsAc_ = !cinfo->progressive_mode || cinfo->Ss > 0;
}

int CompactCoefficients::consumeData(j_decompress_ptr cinfo) {
    return of(cinfo).consume(cinfo);
}

void CompactCoefficients::startOutputPass(j_decompress_ptr cinfo) {
    of(cinfo).chooseOutput(cinfo);
    cinfo->output_iMCU_row = 0;
}

int CompactCoefficients::decompressData(j_decompress_ptr cinfo, JSAMPIMAGE output) {
    return of(cinfo).decompress(cinfo, output);
}

// As libjpeg's start_iMCU_row: an interleaved scan has one row of MCUs in an iMCU row; one of a
// single component a row of blocks for each of its samples down, fewer at the bottom.
void CompactCoefficients::startRow(j_decompress_ptr cinfo) {
    if (cinfo->comps_in_scan > 1) {
        mcuRowsInRow_ = 1;
    } else if (cinfo->input_iMCU_row < cinfo->total_iMCU_rows - 1) {
        mcuRowsInRow_ = cinfo->cur_comp_info[0]->v_samp_factor;
    } else {
        mcuRowsInRow_ = cinfo->cur_comp_info[0]->last_row_height;
    }
    mcuColumn_ = 0;
    mcuRowInRow_ = 0;
}

// One iMCU row of the scan, as libjpeg's consume_data reads it into its whole-image buffer.
int CompactCoefficients::consume(j_decompress_ptr cinfo) {
    if (skipping_) {
        return skipScan(cinfo);
    }
    lastScanSkipped_ = false;
    if (sendsAc_ && cinfo->comps_in_scan == 1) {
        consumeBlocks(cinfo);
    } else {
        consumeMcus(cinfo);
    }
    if (++cinfo->input_iMCU_row < cinfo->total_iMCU_rows) {
        startRow(cinfo);
        return JPEG_ROW_COMPLETED;
    }
    (*cinfo->inputctl->finish_input_pass)(cinfo);
    return JPEG_SCAN_COMPLETED;
}

// A scan of one component with AC coefficients (every AC scan of a progressive file): an MCU is
// a block, and the blocks come row by row.
void CompactCoefficients::consumeBlocks(j_decompress_ptr cinfo) {
    const jpeg_component_info& comp = *cinfo->cur_comp_info[0];
    const int ci = comp.component_index;
    const std::uint64_t kept = store_->component(ci).kept;
    // A progressive AC scan leaves the DC values alone.
    const bool sendsDc = cinfo->Ss == 0;
    const bool firstAcScan = !sendsDc && cinfo->Ah == 0;
    JCOEF* block = mcu_[0];
    RowCursor& cursor = cursors_[0][0];
    for (; mcuRowInRow_ < mcuRowsInRow_; ++mcuRowInRow_) {
        const JDIMENSION row = cinfo->input_iMCU_row * static_cast<JDIMENSION>(comp.v_samp_factor) +
                               static_cast<JDIMENSION>(mcuRowInRow_);
        JCOEF* dc = sendsDc ? store_->dcRow(ci, row) : nullptr;
        openRow(cursor, ci, row);
        const std::uint8_t* read = cursor.read;
        for (; mcuColumn_ < cinfo->MCUs_per_row; ++mcuColumn_) {
            if (dc != nullptr) {
                block[0] = dc[mcuColumn_];
            }
            // A first AC scan only writes: what it sends is put into the record as it is.
            if (read != nullptr && !firstAcScan) {
                read = BlockRecord::expand(read, block);
            }
            decodeMcu(cinfo);
            if (dc != nullptr) {
                dc[mcuColumn_] = block[0];
                block[0] = 0;
            }
            std::uint8_t* start = room(cursor);
            std::uint8_t* end = read != nullptr && firstAcScan
                                    ? BlockRecord::merge(read, block, kept, start)
                                    : BlockRecord::compress(block, kept, start);
            cursor.used = static_cast<std::size_t>(end - cursor.written.data());
        }
        cursor.read = read;
        cursor.blocks = mcuColumn_;
        closeRow(cursor, ci, row);
        mcuColumn_ = 0;
    }
}

// Any other scan, MCU by MCU: one that sends DC values only (interleaved or not), or a
// sequential scan of several components.
void CompactCoefficients::consumeMcus(j_decompress_ptr cinfo) {
    std::array<std::array<JCOEF*, MAX_SAMP_FACTOR>, MAX_COMPS_IN_SCAN> dc{};
    for (int k = 0; k < cinfo->comps_in_scan; ++k) {
        const jpeg_component_info& comp = *cinfo->cur_comp_info[k];
        const int rows = cinfo->comps_in_scan > 1 ? comp.MCU_height : mcuRowsInRow_;
        for (int r = 0; r < rows; ++r) {
            const JDIMENSION row =
                cinfo->input_iMCU_row * static_cast<JDIMENSION>(comp.v_samp_factor) +
                static_cast<JDIMENSION>(r);
            dc[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] =
                store_->dcRow(comp.component_index, row);
            if (sendsAc_) {
                openRow(cursors_[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)],
                        comp.component_index, row);
            }
        }
    }
    for (; mcuRowInRow_ < mcuRowsInRow_; ++mcuRowInRow_) {
        for (; mcuColumn_ < cinfo->MCUs_per_row; ++mcuColumn_) {
            forEachBlockOfMcu(cinfo, [this, &dc](JCOEF* block, std::size_t k, std::size_t r,
                                                 JDIMENSION column, std::uint64_t) {
                block[0] = dc[k][r][column];
                RowCursor& cursor = cursors_[k][r];
                if (sendsAc_ && cursor.read != nullptr) {
                    cursor.read = BlockRecord::expand(cursor.read, block);
                }
            });
            decodeMcu(cinfo);
            forEachBlockOfMcu(cinfo, [this, &dc](JCOEF* block, std::size_t k, std::size_t r,
                                                 JDIMENSION column, std::uint64_t kept) {
                dc[k][r][column] = block[0];
                block[0] = 0;
                if (sendsAc_) {
                    RowCursor& cursor = cursors_[k][r];
                    cursor.used = static_cast<std::size_t>(
                        BlockRecord::compress(block, kept, room(cursor)) - cursor.written.data());
                    ++cursor.blocks;
                }
            });
        }
        mcuColumn_ = 0;
    }
    for (int k = 0; sendsAc_ && k < cinfo->comps_in_scan; ++k) {
        const jpeg_component_info& comp = *cinfo->cur_comp_info[k];
        for (int r = 0; r < comp.MCU_height; ++r) {
            closeRow(cursors_[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)],
                     comp.component_index,
                     cinfo->input_iMCU_row * static_cast<JDIMENSION>(comp.v_samp_factor) +
                         static_cast<JDIMENSION>(r));
        }
    }
}

// Calls `visit` with each block of the MCU in mcu_ in libjpeg's order: the block, the component's
// place in the scan, its row of blocks in the iMCU row, its column, and the positions kept.
template <class Visit>
void CompactCoefficients::forEachBlockOfMcu(j_decompress_ptr cinfo, Visit visit) {
    std::size_t blkn = 0;
    for (int k = 0; k < cinfo->comps_in_scan; ++k) {
        const jpeg_component_info& comp = *cinfo->cur_comp_info[k];
        const std::uint64_t kept = store_->component(comp.component_index).kept;
        const JDIMENSION first = mcuColumn_ * static_cast<JDIMENSION>(comp.MCU_width);
        for (int y = 0; y < comp.MCU_height; ++y) {
            const auto r = static_cast<std::size_t>(y) + static_cast<std::size_t>(mcuRowInRow_);
            for (int x = 0; x < comp.MCU_width; ++x, ++blkn) {
                visit(mcu_[blkn], static_cast<std::size_t>(k), r,
                      first + static_cast<JDIMENSION>(x), kept);
            }
        }
    }
}

// Decodes the MCU in mcu_, as libjpeg's consume_data does, noting the last iMCU row that the
// data reached.
void CompactCoefficients::decodeMcu(j_decompress_ptr cinfo) {
    if (!cinfo->entropy->insufficient_data) {
        cinfo->master->last_good_iMCU_row = cinfo->input_iMCU_row;
    }
    if (!(*cinfo->entropy->decode_mcu)(cinfo, mcuBlocks_.data())) {
        // Only a source that suspends makes a decoder stop; this one's never does.
        failJpegStep(reinterpret_cast<j_common_ptr>(cinfo), "the decoder suspended");
    }
}

// The scan is not decoded: its data is left to the source to skip, and libjpeg goes on to the
// next marker as after any scan. How far the data would have gone is not known, so libjpeg's
// output side counts it as reaching the end.
int CompactCoefficients::skipScan(j_decompress_ptr cinfo) {
    source_.skipScan();
    lastScanSkipped_ = true;
    cinfo->master->last_good_iMCU_row = cinfo->total_iMCU_rows - 1;
    cinfo->input_iMCU_row = cinfo->total_iMCU_rows;
    (*cinfo->inputctl->finish_input_pass)(cinfo);
    return JPEG_SCAN_COMPLETED;
}

void CompactCoefficients::openRow(RowCursor& cursor, int ci, JDIMENSION row) {
    const std::span<const std::uint8_t> records = store_->records(ci, row);
    cursor.read = records.empty() ? nullptr : records.data();
    cursor.end = records.empty() ? nullptr : records.data() + records.size();
    cursor.used = 0;
    cursor.blocks = 0;
}

// Puts the row the scan has written back into the store: the blocks it did not reach (a scan of
// one component leaves out those that only pad its rows to whole MCUs) as they were.
void CompactCoefficients::closeRow(RowCursor& cursor, int ci, JDIMENSION row) {
    const JDIMENSION width = store_->component(ci).width;
    const std::size_t rest = cursor.read != nullptr
                                 ? static_cast<std::size_t>(cursor.end - cursor.read)
                                 : width - cursor.blocks;
    if (cursor.written.size() < cursor.used + rest) {
        cursor.written.resize(cursor.used + rest);
    }
    if (cursor.read != nullptr) {
        std::memcpy(cursor.written.data() + cursor.used, cursor.read, rest);
    } else {
        std::memset(cursor.written.data() + cursor.used, 0, rest);
    }
    cursor.used += rest;
    // A row of blocks without AC coefficients takes no memory.
    const bool empty = cursor.used == width;
    store_->replaceRecords(ci, row,
                           empty
                               ? std::span<const std::uint8_t>()
                               : std::span<const std::uint8_t>(cursor.written.data(), cursor.used));
}

// libjpeg's start_output_pass: block smoothing where it helps and is safe (smoothing_ok), with
// the knowledge of each component's coefficients latched.
void CompactCoefficients::chooseOutput(j_decompress_ptr cinfo) {
    // A skipped scan that ran past its bound ended the file there: the scans after it, if it was
    // not the last, are libjpeg's to decode.
    if (source_.skippedScanCut() && cinfo->progressive_mode && !progressionComplete(cinfo)) {
        needEveryScan(reinterpret_cast<j_common_ptr>(cinfo));
    }
    smoothing_ = false;
    if (!cinfo->do_block_smoothing || !cinfo->progressive_mode || cinfo->coef_bits == nullptr) {
        return;
    }
    const auto components = static_cast<std::size_t>(cinfo->num_components);
    known_.assign(components, {});
    knownBefore_.assign(components, {});
    bool useful = false;
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        const JQUANT_TBL* table = cinfo->comp_info[ci].quant_table;
        if (table == nullptr || !smoothable(*table)) {
            return;
        }
        const int* bits = cinfo->coef_bits[ci];
        const int* bitsBefore = cinfo->coef_bits[ci + cinfo->num_components];
        if (bits[0] < 0) {
            return;
        }
        KnownBits& known = known_[static_cast<std::size_t>(ci)];
        KnownBits& before = knownBefore_[static_cast<std::size_t>(ci)];
        known[0] = before[0] = bits[0];
        for (std::size_t k = 1; k < known.size(); ++k) {
            known[k] = bits[k];
            before[k] = cinfo->input_scan_number > 1 ? bitsBefore[k] : -1;
            useful = useful || bits[k] != 0;
        }
    }
    smoothing_ = useful;
    if (smoothing_ && lastScanSkipped_ && !cinfo->arith_code && smoothingDependsOnDataEnd(cinfo)) {
        needEveryScan(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

// Whether every coefficient of every component is known to full precision: the file's
// progression is complete, so no scan can have been left unread after one that was skipped.
bool CompactCoefficients::progressionComplete(j_decompress_ptr cinfo) {
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        const int* bits = cinfo->coef_bits[ci];
        if (std::any_of(bits, bits + DCTSIZE2, [](int known) { return known != 0; })) {
            return false;
        }
    }
    return true;
}

// Whether the smoothed picture depends on how far the last scan's data went: libjpeg smooths the
// rows below with what was known before that scan. A component decoded at 1/8 shows its DC alone,
// which only changes where the DC value is estimated.
bool CompactCoefficients::smoothingDependsOnDataEnd(j_decompress_ptr cinfo) const {
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        const KnownBits& known = known_[static_cast<std::size_t>(ci)];
        const KnownBits& before = knownBefore_[static_cast<std::size_t>(ci)];
        if (known == before) {
            continue;
        }
        if (cinfo->comp_info[ci].DCT_scaled_size > 1 || estimatesDc(known) != estimatesDc(before)) {
            return true;
        }
    }
    return false;
}

// libjpeg's decompress_data and decompress_smooth_data: one iMCU row of every component.
int CompactCoefficients::decompress(j_decompress_ptr cinfo, JSAMPIMAGE output) {
    if (smoothing_) {
        while (cinfo->input_scan_number <= cinfo->output_scan_number &&
               !cinfo->inputctl->eoi_reached) {
            if (cinfo->input_scan_number == cinfo->output_scan_number) {
                const JDIMENSION ahead = cinfo->Ss == 0 ? 2 : 0;
                if (cinfo->input_iMCU_row > cinfo->output_iMCU_row + ahead) {
                    break;
                }
            }
            if ((*cinfo->inputctl->consume_input)(cinfo) == JPEG_SUSPENDED) {
                return JPEG_SUSPENDED;
            }
        }
    } else {
        while (cinfo->input_scan_number < cinfo->output_scan_number ||
               (cinfo->input_scan_number == cinfo->output_scan_number &&
                cinfo->input_iMCU_row <= cinfo->output_iMCU_row)) {
            if ((*cinfo->inputctl->consume_input)(cinfo) == JPEG_SUSPENDED) {
                return JPEG_SUSPENDED;
            }
        }
    }
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        if (!cinfo->comp_info[ci].component_needed) {
            continue;
        }
        if (smoothing_) {
            outputSmoothed(cinfo, ci, output[ci]);
        } else {
            outputComponent(cinfo, ci, output[ci]);
        }
    }
    if (++cinfo->output_iMCU_row < cinfo->total_iMCU_rows) {
        return JPEG_ROW_COMPLETED;
    }
    return JPEG_SCAN_COMPLETED;
}

void CompactCoefficients::outputComponent(j_decompress_ptr cinfo, int ci, JSAMPARRAY output) {
    jpeg_component_info* comp = &cinfo->comp_info[ci];
    const inverse_DCT_method_ptr inverse = cinfo->idct->inverse_DCT[ci];
    const JDIMENSION first = cinfo->master->first_MCU_col[ci];
    const JDIMENSION last = cinfo->master->last_MCU_col[ci];
    const int rows = blockRowsIn(*comp, cinfo->output_iMCU_row, cinfo->total_iMCU_rows);
    for (int blockRow = 0; blockRow < rows; ++blockRow) {
        const JDIMENSION row =
            cinfo->output_iMCU_row * static_cast<JDIMENSION>(comp->v_samp_factor) +
            static_cast<JDIMENSION>(blockRow);
        const JCOEF* dc = store_->dcRowOrZeros(ci, row);
        const std::span<const std::uint8_t> records = store_->records(ci, row);
        const std::uint8_t* record = records.empty() ? nullptr : records.data();
        for (JDIMENSION b = 0; record != nullptr && b < first; ++b) {
            record = BlockRecord::skip(record);
        }
        JDIMENSION column = 0;
        for (JDIMENSION b = first; b <= last; ++b) {
            std::memset(workspace_, 0, sizeof workspace_);
            workspace_[0] = dc[b];
            if (record != nullptr) {
                record = BlockRecord::expandKept(record, workspace_);
            }
            (*inverse)(cinfo, comp, workspace_, output, column);
            column += static_cast<JDIMENSION>(comp->DCT_scaled_size);
        }
        output += comp->DCT_scaled_size;
    }
}

// As outputComponent, each block smoothed first. The DC values around each block are gathered as
// libjpeg gathers them: its rows above and below chosen by its tests (which repeat the nearer row
// at the picture's edges, and in a few more places), its columns through sliding registers.
void CompactCoefficients::outputSmoothed(j_decompress_ptr cinfo, int ci, JSAMPARRAY output) {
    jpeg_component_info* comp = &cinfo->comp_info[ci];
    const inverse_DCT_method_ptr inverse = cinfo->idct->inverse_DCT[ci];
    const JDIMENSION first = cinfo->master->first_MCU_col[ci];
    const JDIMENSION last = cinfo->master->last_MCU_col[ci];
    const JDIMENSION lastRow = cinfo->total_iMCU_rows - 1;
    const JDIMENSION iMcuRow = cinfo->output_iMCU_row;
    const int rows = blockRowsIn(*comp, iMcuRow, cinfo->total_iMCU_rows);
    const KnownBits& known = iMcuRow > cinfo->master->last_good_iMCU_row
                                 ? knownBefore_[static_cast<std::size_t>(ci)]
                                 : known_[static_cast<std::size_t>(ci)];
    const JQUANT_TBL& table = *comp->quant_table;
    const std::uint64_t kept = store_->component(ci).kept;
    const JDIMENSION lastColumn = comp->width_in_blocks - 1;
    const auto base = static_cast<long>(iMcuRow) * comp->v_samp_factor;
    for (int blockRow = 0; blockRow < rows; ++blockRow) {
        const long row = base + blockRow;
        const long above = blockRow > 0 || iMcuRow > 0 ? row - 1 : row;
        const long twoAbove = blockRow > 1 || iMcuRow > 1 ? row - 2 : above;
        const long below = blockRow < rows - 1 || iMcuRow < lastRow ? row + 1 : row;
        const long twoBelow = blockRow < rows - 2 || iMcuRow + 1 < lastRow ? row + 2 : below;
        std::array<const JCOEF*, 5> dcRows{};
        const std::array<long, 5> picked = {twoAbove, above, row, below, twoBelow};
        for (std::size_t r = 0; r < picked.size(); ++r) {
            dcRows[r] = store_->dcRowOrZeros(ci, static_cast<JDIMENSION>(picked[r])) + first;
        }
        const std::span<const std::uint8_t> records =
            store_->records(ci, static_cast<JDIMENSION>(row));
        const std::uint8_t* record = records.empty() ? nullptr : records.data();
        for (JDIMENSION b = 0; record != nullptr && b < first; ++b) {
            record = BlockRecord::skip(record);
        }
        DcNeighbourhood dc{};
        for (std::size_t r = 0; r < dc.size(); ++r) {
            dc[r].fill(dcRows[r][0]);
        }
        JDIMENSION column = 0;
        for (JDIMENSION b = first; b <= last; ++b) {
            std::memset(workspace_, 0, sizeof workspace_);
            workspace_[0] = dcRows[2][0];
            if (record != nullptr) {
                record = BlockRecord::expandKept(record, workspace_);
            }
            for (std::size_t r = 0; r < dc.size(); ++r) {
                if (b == first && b < lastColumn) {
                    dc[r][3] = dcRows[r][1];
                }
                if (b + 1 < lastColumn) {
                    dc[r][4] = dcRows[r][2];
                }
            }
            smoothBlock(workspace_, dc, known, table, kept);
            (*inverse)(cinfo, comp, workspace_, output, column);
            for (std::size_t r = 0; r < dc.size(); ++r) {
                dc[r][0] = dc[r][1];
                dc[r][1] = dc[r][2];
                dc[r][2] = dc[r][3];
                dc[r][3] = dc[r][4];
                ++dcRows[r];
            }
            column += static_cast<JDIMENSION>(comp->DCT_scaled_size);
        }
        output += comp->DCT_scaled_size;
    }
}

} // namespace host
