#pragma once

#include "host/picture/FileBytes.h"
#include "host/picture/bmp/BmpHeaders.h"

#include <QRgb>

namespace host {

// Where the rows of a run-length encoded BMP go, in the order the file stores them.
class BmpRowSink {
  public:
    virtual ~BmpRowSink() = default;
    // The next stored row, BmpHeaders::size.width() pixels.
    virtual void row(const QRgb* pixels) = 0;
    // The next `count` stored rows, all the same.
    virtual void repeatedRow(const QRgb* pixels, int count) = 0;
};

// Decodes the RLE8 or RLE4 data that `bytes` read into rows of pixels for `sink`, as far as the
// data holds whole rows. A row is whole once the data has left it: by an end-of-line, a jump to
// a later row or the end-of-bitmap mark, or by having given every pixel of it. Pixels the data
// skips show palette entry 0, as in Qt's reader; a run that reaches past the row's end is cut
// there (Qt's reader wrote on into the rows below). Where the data ends early, fewer rows than
// the picture's are given.
void decodeRunLengths(FileBytes& bytes, const BmpHeaders& headers, BmpRowSink& sink);

} // namespace host
