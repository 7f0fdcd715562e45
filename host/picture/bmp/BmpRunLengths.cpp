#include "host/picture/bmp/BmpRunLengths.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

// The row being decoded, and the rows handed on.
class RunLengthRows {
  public:
    RunLengthRows(const BmpHeaders& headers, BmpRowSink& sink)
        : width_(headers.size.width()), sink_(sink),
          background_(static_cast<std::size_t>(width_), headers.palette[0]), row_(background_) {}

    // Pixel `x` of the current row, if it lies inside it.
    void put(int x, QRgb colour) {
        if (x < width_) {
            row_[static_cast<std::size_t>(x)] = colour;
            written_ = true;
        }
    }

    // The current row is done; so are the `skipped` rows after it, which the data leaves alone.
    // Rows of nothing but palette entry 0 are handed on together, as one run.
    void endRow(int skipped = 0) {
        if (written_) {
            flushSkipped();
            sink_.row(row_.data());
            std::fill(row_.begin(), row_.end(), background_.front());
            written_ = false;
        } else {
            ++skipped;
        }
        pendingSkipped_ += skipped;
    }

    void flushSkipped() {
        if (pendingSkipped_ > 0) {
            sink_.repeatedRow(background_.data(), pendingSkipped_);
            pendingSkipped_ = 0;
        }
    }

  private:
    int width_;
    BmpRowSink& sink_;
    std::vector<QRgb> background_;
    std::vector<QRgb> row_;
    bool written_ = false;
    int pendingSkipped_ = 0;
};

} // namespace

void decodeRunLengths(FileBytes& bytes, const BmpHeaders& headers, BmpRowSink& sink) {
    const bool fourBits = headers.coding == BmpHeaders::Coding::Rle4;
    const int width = headers.size.width();
    const int height = headers.size.height();
    const auto& palette = headers.palette;
    RunLengthRows rows(headers, sink);
    int x = 0;
    int y = 0;
    uchar b = 0;
    // Whether the data came to its end mark (or the last row's end) rather than the file's end.
    bool complete = false;
    while (y < height) {
        if (!bytes.next(b)) {
            break;
        }
        if (b != 0) {
            // A run of `b` pixels of one index, or of two alternating ones (4 bits).
            uchar index = 0;
            if (!bytes.next(index)) {
                break;
            }
            // With 4 bits, the high half is the first pixel's index, the low half the second's.
            const int even = fourBits ? index >> 4 : index;
            const int odd = fourBits ? index & 0x0F : index;
            for (int k = 0; k < b; ++k) {
                const int value = (k & 1) != 0 ? odd : even;
                rows.put(x + k, palette[static_cast<std::size_t>(value)]);
            }
            x += b;
            continue;
        }
        if (!bytes.next(b)) {
            break;
        }
        if (b == 0) { // end of line
            rows.endRow();
            ++y;
            x = 0;
            complete = y == height;
        } else if (b == 1) { // end of bitmap: every row left is skipped
            rows.endRow(height - y - 1);
            y = height;
            complete = true;
        } else if (b == 2) { // a jump right and up (in the order rows are stored)
            uchar dx = 0;
            uchar dy = 0;
            if (!bytes.next(dx) || !bytes.next(dy)) {
                break;
            }
            // Past the right edge or the last row, the jump stops at the edge, as in Qt's reader.
            x = std::min(x + dx, width - 1);
            const int target = std::min(y + dy, height - 1);
            if (target > y) {
                rows.endRow(target - y - 1);
                y = target;
            }
        } else { // `b` pixels given one by one, padded to an even number of bytes
            const int count = b;
            const int stored = fourBits ? (count + 1) / 2 : count;
            bool cut = false;
            for (int k = 0; k < stored; ++k) {
                uchar pair = 0;
                if (!bytes.next(pair)) {
                    cut = true;
                    break;
                }
                if (fourBits) {
                    rows.put(x + 2 * k, palette[pair >> 4]);
                    if (2 * k + 1 < count) {
                        rows.put(x + 2 * k + 1, palette[pair & 0x0F]);
                    }
                } else {
                    rows.put(x + k, palette[pair]);
                }
            }
            if (cut) {
                break;
            }
            x += count;
            if ((stored & 1) != 0) {
                uchar padding = 0;
                bytes.next(padding);
            }
        }
    }
    // Cut off inside a row: the row is whole if the data gave every pixel of it.
    if (!complete && y < height && x >= width) {
        rows.endRow();
    }
    rows.flushSkipped();
}

} // namespace host
