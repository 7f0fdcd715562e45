#pragma once

#include "host/picture/FileBytes.h"
#include "host/picture/bmp/BmpHeaders.h"

#include <QRgb>

namespace host {

// Where the rows of a run-length encoded BMP go, in the order the file stores them, each over
// palette entry 0: held whole, for the decoder to write into, where that costs less, or as runs
// left to right, so that a row of a few runs costs per run however wide it is.
class BmpRowSink {
  public:
    virtual ~BmpRowSink() = default;
    // Begins the next row: the row held whole, for the decoder to write every pixel of; or
    // null, and then its pixels come through pixels() and run().
    virtual QRgb* startRow() = 0;
    // The `count` pixels at `pixels` from column `x` of the current row, past those before.
    virtual void pixels(int x, const QRgb* pixels, int count) = 0;
    // `count` pixels of `colour` from column `x` of the current row, past those before.
    virtual void run(int x, QRgb colour, int count) = 0;
    // The current row is done, made of `runs` runs and single pixels.
    virtual void endRow(long long runs) = 0;
    // The current row is not whole: the data ended inside it.
    virtual void dropRow() = 0;
    // The next `count` rows, all palette entry 0.
    virtual void rowsOfEntryZero(int count) = 0;
};

// Decodes the RLE8 or RLE4 data that `bytes` read into rows of pixels for `sink`, as far as the
// data holds whole rows. A row is whole once the data has left it: by an end-of-line, a jump to
// a later row or the end-of-bitmap mark, or by having given every pixel of it. Pixels the data
// skips show palette entry 0, as in Qt's reader; a run that reaches past the row's end is cut
// there (Qt's reader wrote on into the rows below). Where the data ends early, fewer rows than
// the picture's are given.
void decodeRunLengths(FileBytes& bytes, const BmpHeaders& headers, BmpRowSink& sink);

} // namespace host
