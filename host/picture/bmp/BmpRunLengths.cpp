#include "host/picture/bmp/BmpRunLengths.h"

#include <algorithm>

namespace host {

namespace {

// The row being decoded and the rows handed on. A row held whole is written here, the pixels
// the data leaves in palette entry 0 as the data passes them; of a row given as runs, the last
// pixel waits for the row's end: a jump past the right edge stops at it, so the data may write
// it again.
class RunLengthRows {
  public:
    RunLengthRows(const BmpHeaders& headers, BmpRowSink& sink)
        : width_(headers.size.width()), entryZero_(headers.palette[0]), sink_(sink) {}

    // `count` pixels of `colour` from `x`, as far as they lie inside the row.
    void run(int x, QRgb colour, int count) {
        const int given = start(x, count, colour, 1);
        if (held_ != nullptr) {
            std::fill(heldUpTo(x), held_ + x + given, colour);
            filled_ = std::max(filled_, x + given);
        } else if (given > 0) {
            sink_.run(x, colour, given);
        }
    }

    // Where the `count` pixels from `x` are to be made: straight in the row where it is held
    // whole and they lie inside it, else in `stretch`; pixels() then hands them on.
    QRgb* pixelsAt(int x, int count, QRgb* stretch) {
        if (x < width_ && count > 0 && count <= width_ - x) {
            begin();
            if (held_ != nullptr) {
                return heldUpTo(x);
            }
        }
        return stretch;
    }

    // The `count` pixels at `pixels` from `x`, as far as they lie inside the row.
    void pixels(int x, const QRgb* pixels, int count) {
        const int given = start(x, count, count > 0 ? pixels[count - 1] : 0, count);
        if (held_ == nullptr) {
            if (given > 0) {
                sink_.pixels(x, pixels, given);
            }
            return;
        }
        if (pixels != held_ + x) {
            std::copy(pixels, pixels + given, heldUpTo(x));
        }
        filled_ = std::max(filled_, x + given);
    }

    // The current row is done; so are the `skipped` rows after it, which the data leaves alone.
    // Rows of nothing but palette entry 0 are handed on together, as one run.
    void endRow(int skipped = 0) {
        if (written_) {
            if (held_ != nullptr) {
                heldUpTo(width_);
            }
            if (hasLast_) {
                sink_.run(width_ - 1, last_, 1);
            }
            sink_.endRow(runs_);
            written_ = false;
            hasLast_ = false;
        } else {
            ++skipped;
        }
        pendingSkipped_ += skipped;
    }

    // The data ended inside the current row.
    void dropRow() {
        if (written_) {
            sink_.dropRow();
            written_ = false;
            hasLast_ = false;
        }
    }

    void flushSkipped() {
        if (pendingSkipped_ > 0) {
            sink_.rowsOfEntryZero(pendingSkipped_);
            pendingSkipped_ = 0;
        }
    }

  private:
    // Begins the row with its first pixel.
    void begin() {
        if (!written_) {
            flushSkipped();
            held_ = sink_.startRow();
            filled_ = 0;
            written_ = true;
            runs_ = 0;
        }
    }

    // The held row at `x`, the pixels before it that the data left written in entry 0.
    QRgb* heldUpTo(int x) {
        if (x > filled_) {
            std::fill(held_ + filled_, held_ + x, entryZero_);
            filled_ = x;
        }
        return held_ + x;
    }

    // How many of `count` pixels from `x` go on now, counted as `runs`: those inside the row, and
    // of a row given as runs not its last, which is kept (as `lastColour`) where they reach it.
    int start(int x, int count, QRgb lastColour, int runs) {
        if (x >= width_ || count <= 0) {
            return 0;
        }
        begin();
        runs_ += runs;
        if (count < width_ - x) {
            return count;
        }
        if (held_ != nullptr) {
            return width_ - x;
        }
        last_ = lastColour;
        hasLast_ = true;
        return width_ - 1 - x;
    }

    int width_;
    QRgb entryZero_;
    BmpRowSink& sink_;
    bool written_ = false;
    // The row held whole, written up to `filled_`; null for a row given as runs.
    QRgb* held_ = nullptr;
    int filled_ = 0;
    long long runs_ = 0;
    int pendingSkipped_ = 0;
    QRgb last_ = 0;
    bool hasLast_ = false;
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
    // The pixels of one run or stretch, at most 255 (and one more for four bits).
    QRgb stretch[256];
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
            if (even == odd) {
                rows.run(x, palette[static_cast<std::size_t>(even)], b);
            } else {
                QRgb* const out = rows.pixelsAt(x, b, stretch);
                for (int k = 0; k < b; ++k) {
                    out[k] = palette[static_cast<std::size_t>((k & 1) != 0 ? odd : even)];
                }
                rows.pixels(x, out, b);
            }
            // Past the row's end nothing more shows; held there, it cannot overflow.
            x = std::min(x + b, width);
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
            QRgb* const out = rows.pixelsAt(x, count, stretch);
            bool cut = false;
            for (int k = 0; k < stored; ++k) {
                uchar pair = 0;
                if (!bytes.next(pair)) {
                    cut = true;
                    break;
                }
                if (fourBits) {
                    const std::size_t first = 2 * static_cast<std::size_t>(k);
                    out[first] = palette[pair >> 4];
                    if (2 * k + 1 < count) {
                        out[first + 1] = palette[pair & 0x0F];
                    }
                } else {
                    out[k] = palette[pair];
                }
            }
            // Cut inside them, the row is not whole (unless it was before them).
            if (cut) {
                break;
            }
            rows.pixels(x, out, count);
            x = std::min(x + count, width);
            if ((stored & 1) != 0) {
                uchar padding = 0;
                bytes.next(padding);
            }
        }
    }
    // Cut off inside a row: the row is whole if the data gave every pixel of it.
    if (!complete && y < height && x >= width) {
        rows.endRow();
    } else {
        rows.dropRow();
    }
    rows.flushSkipped();
}

} // namespace host
