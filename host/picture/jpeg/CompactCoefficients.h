#pragma once

#include "host/picture/jpeg/BlockRecord.h"
#include "host/picture/jpeg/BlockSmoothing.h"
#include "host/picture/jpeg/CoefficientStore.h"
#include "host/picture/jpeg/Libjpeg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class FileSource;

// libjpeg's coefficient controller for a file of several scans decoded at a reduced scale, put in
// place of its own, which holds every coefficient of the picture (128 bytes a block) until the
// last scan is read. This one holds the coefficients in a CoefficientStore: of each block only
// what the scaled inverse DCT reads, and of the rest whether it is nonzero. libjpeg's entropy
// decoders still decode each MCU, into a small buffer of whole blocks filled from the store and
// put back into it; the output side is libjpeg's (decompress_data, and block smoothing where the
// coefficients are not all known) reading only what the store keeps, so the pixels are libjpeg's.
//
// A component whose inverse DCT is 1x1 needs its DC values only: its AC scans of a progressive
// file are not decoded, their data skipped to the next marker. (At 1/8 that is the luminance of a
// 4:2:0 picture, not its colour, which libjpeg scales up through a 2x2 inverse DCT.) Where the
// last of them is then the last scan of a Huffman-coded file and block smoothing would depend on
// how far its data went, or where a skipped scan ran so long that the file ended in it before its
// progression was complete, the file must be decoded again with every scan (EveryScanNeeded).
class CompactCoefficients {
  public:
    // Thrown (through the step under way) when the picture cannot be made without the AC scans
    // that were skipped.
    struct EveryScanNeeded {};

    CompactCoefficients(FileSource& source, bool decodeEveryScan)
        : source_(source), decodeEveryScan_(decodeEveryScan) {}

    // Whether this controller is the one to decode `cinfo`, a file of several scans whose output
    // dimensions are known: at a scale below 8/8.
    static bool suits(const jpeg_decompress_struct& cinfo);

    // Takes over from libjpeg's coefficient controller, once jpeg_start_decompress has made it
    // and before the first MCU is decoded.
    void install(j_decompress_ptr cinfo);

    // Stands in for libjpeg's memory manager's request for a block array: the only ones a
    // decompressor asks for are its coefficient controller's, which are not needed.
    static jvirt_barray_ptr requestOneBlock(j_common_ptr cinfo, int pool, boolean preZero,
                                            JDIMENSION blocksPerRow, JDIMENSION rows,
                                            JDIMENSION rowsAtATime);

    // Whether the scan `cinfo` has begun is skipped, not decoded.
    bool skips(const jpeg_decompress_struct& cinfo) const;

    // The memory the coefficients take.
    std::int64_t bytesHeld() const { return store_ ? store_->bytesHeld() : 0; }

  private:
    // Where a row of records is read and its new one written while a scan passes over it.
    struct RowCursor {
        // The records not read yet (none where the row has none), and how many blocks are done.
        const std::uint8_t* read = nullptr;
        const std::uint8_t* end = nullptr;
        JDIMENSION blocks = 0;
        // The new records, `used` bytes of them.
        std::vector<std::uint8_t> written;
        std::size_t used = 0;
    };

    static CompactCoefficients& of(j_decompress_ptr cinfo);
    static void startInputPass(j_decompress_ptr cinfo);
    static int consumeData(j_decompress_ptr cinfo);
    static void startOutputPass(j_decompress_ptr cinfo);
    static int decompressData(j_decompress_ptr cinfo, JSAMPIMAGE output);

    void startRow(j_decompress_ptr cinfo);
    int consume(j_decompress_ptr cinfo);
    void consumeBlocks(j_decompress_ptr cinfo);
    void consumeMcus(j_decompress_ptr cinfo);
    template <class Visit>
    void forEachBlockOfMcu(j_decompress_ptr cinfo, Visit visit);
    void decodeMcu(j_decompress_ptr cinfo);
    int skipScan(j_decompress_ptr cinfo);
    void openRow(RowCursor& cursor, int ci, JDIMENSION row);
    // Room for another record at the end of what `cursor` has written.
    static std::uint8_t* room(RowCursor& cursor) {
        if (cursor.written.size() - cursor.used < BlockRecord::MostBytes) {
            cursor.written.resize(
                std::max(2 * cursor.written.size(), cursor.used + BlockRecord::MostBytes));
        }
        return cursor.written.data() + cursor.used;
    }
    void closeRow(RowCursor& cursor, int ci, JDIMENSION row);
    void chooseOutput(j_decompress_ptr cinfo);
    bool smoothingDependsOnDataEnd(j_decompress_ptr cinfo) const;
    static bool progressionComplete(j_decompress_ptr cinfo);
    int decompress(j_decompress_ptr cinfo, JSAMPIMAGE output);
    void outputComponent(j_decompress_ptr cinfo, int ci, JSAMPARRAY output);
    void outputSmoothed(j_decompress_ptr cinfo, int ci, JSAMPARRAY output);

    FileSource& source_;
    bool decodeEveryScan_;
    std::unique_ptr<CoefficientStore> store_;

    // The input side, as libjpeg's controller keeps it: MCUs done in the current row, MCU rows
    // done in the iMCU row and how many it has.
    JDIMENSION mcuColumn_ = 0;
    int mcuRowInRow_ = 0;
    int mcuRowsInRow_ = 0;
    // The scan under way: whether it is skipped, whether it sends AC coefficients.
    bool skipping_ = false;
    bool sendsAc_ = false;
    bool lastScanSkipped_ = false;
    std::array<std::array<RowCursor, MAX_SAMP_FACTOR>, MAX_COMPS_IN_SCAN> cursors_;

    // The blocks of one MCU as the entropy decoder writes them.
    alignas(16) std::array<JBLOCK, D_MAX_BLOCKS_IN_MCU> mcu_{};
    std::array<JBLOCKROW, D_MAX_BLOCKS_IN_MCU> mcuBlocks_{};
    alignas(16) JBLOCK workspace_{};

    // The output side: whether it smooths, and with what knowledge of the coefficients, for the
    // rows the last scan's data reached and for those below.
    bool smoothing_ = false;
    std::vector<KnownBits> known_;
    std::vector<KnownBits> knownBefore_;
};

} // namespace host
