#pragma once

#include "host/picture/jpeg/DataEnd.h"

#include "host/picture/jpeg/Libjpeg.h"

#include <array>
#include <optional>

namespace host {

class FileSource;

// Watches libjpeg's arithmetic decoder once it has met the end of a scan's data. By the coding's
// convention it then goes on decoding zeros: an encoder leaves out the zeros that end its data,
// so a sound file's last blocks, and a one-colour picture's whole rest, come from them. Past a
// cut, or past the data of a file whose frame claims more than it holds, the same decoding makes
// blocks up, for minutes. Zero bytes that a file holds where its data ends are the same zeros:
// reading into them counts as meeting the end (FileSource::readsTrailingZeros).
//
// What the zeros of a sound file give is what the few bytes the decoder had read ahead hold,
// and blocks that repeat the one before (no new DC, no AC coefficients). So the data counts as
// made up when the decoder gives news (a block that differs) far from where it met the end, or
// more news than a sound file's tail holds; at once where the file ends inside its data, or at a
// restart marker that is not the one due. Where the data ended,
// nothing more of the scan is decoded: its blocks stay empty (libjpeg's mid grey), as a Huffman
// decoder leaves them, and a file of several scans reads no further scan.
class ArithmeticTail {
  public:
    ArithmeticTail(DataEnd& end, const FileSource& source) : end_(end), source_(source) {}

    // Watches the decoder of `cinfo`, from the scan it has started on. Its client_data must be
    // the LibjpegHooks that point here.
    void install(j_decompress_ptr cinfo);

    // Once the decoder of a single-scan file has met the end of its data without making blocks
    // up: the first iMCU row from which every block decoded so far repeats the one before it.
    // From there on the picture is the same row of pixels down to its end.
    std::optional<JDIMENSION> repeatsFrom() const;

  private:
    static void startPass(j_decompress_ptr cinfo);
    static boolean decodeMcu(j_decompress_ptr cinfo, JBLOCKROW* blocks);
    void startScan(j_decompress_ptr cinfo);
    boolean decode(j_decompress_ptr cinfo, JBLOCKROW* blocks);
    void metMarker(j_decompress_ptr cinfo, JDIMENSION row);
    void lookForNews(j_decompress_ptr cinfo, JBLOCKROW* blocks, JDIMENSION row);
    void endData(j_decompress_ptr cinfo, DataEnd::How how);

    DataEnd& end_;
    const FileSource& source_;
    void (*libjpegStartPass_)(j_decompress_ptr) = nullptr;
    boolean (*libjpegDecodeMcu_)(j_decompress_ptr, JBLOCKROW*) = nullptr;

    // The scan under way: whether it codes DC values whole (each from its predecessor's), the
    // MCUs decoded, and the DC last decoded of each of its components.
    bool firstDcScan_ = false;
    JDIMENSION mcus_ = 0;
    std::array<JCOEF, MAX_COMPS_IN_SCAN> lastDc_{};
    // Its data has ended: nothing more of it is decoded.
    bool skipping_ = false;
    // The decoder has met a marker where data would be, in iMCU row `tailRow_` after `tailMcu_`
    // MCUs: the end of a restart interval (until the restart) or of the scan's data. News seen
    // since, and the row after the last block that brought any.
    bool inTail_ = false;
    bool intervalTail_ = false;
    JDIMENSION tailRow_ = 0;
    JDIMENSION tailMcu_ = 0;
    int news_ = 0;
    JDIMENSION quietFrom_ = 0;
    // The MCU's blocks as they were before the decoder wrote them.
    std::array<JBLOCK, D_MAX_BLOCKS_IN_MCU> before_{};
};

} // namespace host
