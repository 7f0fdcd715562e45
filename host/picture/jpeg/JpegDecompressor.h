#pragma once

#include "host/picture/jpeg/AppSegments.h"
#include "host/picture/jpeg/ArithmeticTail.h"
#include "host/picture/jpeg/CompactCoefficients.h"
#include "host/picture/jpeg/DataEnd.h"
#include "host/picture/jpeg/DecodedRows.h"
#include "host/picture/jpeg/FileSource.h"
#include "host/picture/jpeg/LibjpegHooks.h"
#include "host/picture/jpeg/ScanWork.h"

#include <QSize>

#include "host/picture/jpeg/Libjpeg.h"

#include <csetjmp>
#include <cstdint>
#include <optional>

namespace host {

// One decode of a JPEG file with libjpeg: its decompressor, the hooks libjpeg calls back while
// it decodes, and all they record, private to it. Every step runs under an error trap, so that a
// libjpeg error ends the step with PictureLoadError instead of the process; the decompressor is
// destroyed on every way out.
class JpegDecompressor {
  public:
    // Reads the file open at `fd` from its current offset; a file of several scans decoded at a
    // reduced scale with every scan where `decodeEveryScan`, else without the AC scans that a
    // component shown at 1/8 does not need. Throws PictureLoadError.
    JpegDecompressor(int fd, bool decodeEveryScan);
    ~JpegDecompressor();
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    // Reads the file's header, up to its first scan. Throws PictureLoadError, also when no
    // entropy-coded data follows it.
    void readHeader();

    QSize storedSize() const;
    J_COLOR_SPACE colourSpace() const { return cinfo_.jpeg_color_space; }
    bool isCmyk() const {
        return cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    }
    const AppSegments& segments() const { return segments_; }

    // Sets up decoding at `numerator`/8 of the stored size into `output`, four bytes a pixel,
    // the cheapest way where `cheapest`, and returns the decoded size.
    QSize prepareScale(int numerator, bool cheapest, J_COLOR_SPACE output);

    // Decodes every row, top to bottom, into `rows`. Throws PictureLoadError when nothing of the
    // picture is in the file: its data ends in the first row of blocks, or, in a file of several
    // scans, before its first scan is whole.
    //
    // A file of one scan is decoded only as far as its data goes: where the data ends, the
    // decoder stops and the rest of the rows are libjpeg's mid grey, made without decoding. So is
    // every way the data can end: the file's end, an end-of-image or another marker, a restart
    // marker that is not the one due (in a file without restart intervals, any), a bad
    // arithmetic code, the bytes running short of the blocks decoded, or arithmetic-coded blocks
    // made up (ArithmeticTail). Where an arithmetic decoder's own zeros only repeat a row,
    // that row is the rest. A file of several scans is read whole into its coefficients first,
    // as it must be, as far as ScanWork lets it: libjpeg's, at full scale, else the compact ones
    // (CompactCoefficients). Throws CompactCoefficients::EveryScanNeeded where the picture needs
    // the scans that were skipped.
    void decodeInto(DecodedRows& rows);

  private:
    struct ErrorTrap {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
        bool everyScanNeeded;
    };

    static void leaveWithError(j_common_ptr cinfo);
    static void noteWarning(j_common_ptr cinfo, int level);
    static void printNothing(j_common_ptr cinfo);
    static boolean resync(j_decompress_ptr cinfo, int desired);
    friend void failJpegStep(j_common_ptr cinfo, const char* why);
    friend void needEveryScan(j_common_ptr cinfo);
    friend class LibjpegHooks;

    // Runs `step`, a few plain calls into libjpeg, and throws PictureLoadError when libjpeg
    // reports an error; the step is then left at once. The jump skips the frames in between, so
    // `step` must not create objects with destructors.
    template <class Step>
    void trapped(Step&& step) {
        if (setjmp(trap_.jump) != 0) {
            failed();
        }
        step();
    }
    [[noreturn]] void failed() const;

    void hitMarker();
    void dataEndsAtMarker();
    void decodeOneScan(DecodedRows& rows);
    void decodeScans(DecodedRows& rows);
    int readRows(DecodedRows& rows, int y);
    std::int64_t blocksHeld() const;
    std::int64_t blocksDecoded() const;
    std::int64_t blocksPerRow() const;
    bool repeatsFrom(int y) const;
    int rowsWithData() const;
    int rowsPerBlockRow() const;

    ErrorTrap trap_{};
    jpeg_decompress_struct cinfo_{};
    FileSource source_;
    AppSegments segments_;
    DataEnd end_;
    ArithmeticTail tail_;
    ScanWork work_;
    bool decodeEveryScan_;
    std::optional<CompactCoefficients> coefficients_;
    LibjpegHooks hooks_;
};

} // namespace host
