#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace host {

// Scales a picture down to its draw size while its rows arrive, a band of rows at a time, so
// that the whole picture is never held: only the result and a few rows of sums as wide as the
// result, whatever the picture's size.
//
// The pixels are those of QImage::scaled(target, Qt::IgnoreAspectRatio,
// Qt::SmoothTransformation) on the whole picture: each one is the area average of the source
// pixels it covers, with Qt's fixed-point weights and roundings. Only where Qt's fixed point
// runs out, on an axis that keeps a length above 65535, do they differ: Qt garbles that axis.
//
// Hand-written because neither Qt nor libjpeg can reduce a picture whose rows arrive in bands.
//
// Only reduces: the target may not be larger than the source in either axis (an axis may keep
// its size). Enlarging, or growing one axis while shrinking the other, stays with QImage::scaled.
class RowReducer {
  public:
    enum class RowOrder {
        TopFirst,
        // The bottom row arrives first, as an uncompressed BMP stores them; the result is the
        // same as if the rows had come top first.
        BottomFirst,
    };

    // Throws PictureLoadError when what the reducer holds, the target picture and a few rows of
    // sums, would break the picture memory bound (so always for a target beyond
    // fitsPictureLimit) or there is no memory for it; std::invalid_argument when `source` or
    // `target` is empty or `target` is larger than `source` in either axis.
    RowReducer(QSize source, QSize target, RowOrder order = RowOrder::TopFirst);

    // The next `count` rows, in the order given at construction: each row source.width() pixels
    // of 4 bytes in QImage::Format_RGB32's memory order (the fourth byte is ignored), the row
    // after `firstRow` starting `stride` bytes later. For BottomFirst the row at `firstRow` is
    // the lowest of the band. Throws std::logic_error beyond the source's last row.
    void addRows(const uchar* firstRow, qsizetype stride, int count);

    // The next `count` rows, each of them `row`: the same pixels as addRows with `count` copies,
    // at the cost of the output rows they reach rather than of the rows.
    void addRepeatedRow(const uchar* row, int count);

    // Whether every row of the source has arrived.
    bool isComplete() const { return rowsAdded_ == sourceSize_.height(); }

    // The result while it is being made: for TopFirst its first finishedRows() rows hold their
    // final pixels already, and stay where they are until takeImage(); so work on them (the
    // conversion of their colours) can go on while the next source rows arrive.
    uchar* resultBits() { return image_.bits(); }
    qsizetype resultStride() const { return image_.bytesPerLine(); }
    int finishedRows() const { return order_ == RowOrder::TopFirst ? nextOutputRow_ : 0; }

    // The reduced picture, Format_RGB32 at exactly the target size, every fourth byte 0xFF; the
    // reducer keeps nothing of it. Throws std::logic_error while rows are missing.
    QImage takeImage();

  private:
    // How the output pixels of one axis take from the source's: output pixel i is the sum of
    // `headWeight` times the source pixel at `head`, the full weight times each one after it up
    // to `tail`, and `tailWeight` times the one at `tail`; the weights add up to 1 << 14.
    struct Span {
        int head;
        int tail;
        std::uint32_t headWeight;
        std::uint32_t tailWeight;
    };
    // Qt's spans along one axis.
    class Axis {
      public:
        Axis(int sourceLength, int targetLength);
        Span span(int output) const;
        std::uint32_t fullWeight() const { return fullWeight_; }
        // What output pixel `output` takes of source pixel `source`, 0 outside its span.
        std::uint32_t weight(int output, int source) const;

      private:
        int sourceLength_;
        std::int64_t step_;
        std::uint32_t fullWeight_;
    };

    template <int Rows>
    void reduceRowsHorizontally(const uchar* first, qsizetype stride);
    void addReducedRow(int reducedRow, int sourceRow);
    void addToSums(int reducedRow, int outputRow, std::uint32_t weight);
    void finishOutputRow(int outputRow);
    std::uint32_t* sumsOf(int outputRow);

    QSize sourceSize_;
    RowOrder order_;
    Axis columns_, rows_;
    // The columns' spans, looked up for every row; the rows' are worked out when needed.
    std::vector<Span> columnSpans_;
    // The output rows being summed up are those that have had some of their source rows and
    // not yet all: at most `openRows_` neighbours, row y in slot y % openRows_ of `sums_`.
    int openRows_;
    // The next output row to finish: counting up from the top for TopFirst, down for BottomFirst.
    int nextOutputRow_;
    int rowsAdded_ = 0;
    // A few source rows reduced to the output's width, `reducedLength_` sums each: blue, green
    // and red for each output pixel, and a spare one at the end.
    std::size_t reducedLength_;
    std::vector<std::uint32_t> reducedRows_;
    // The sums of the open output rows, each laid out as a reduced row.
    std::vector<std::uint32_t> sums_;
    QImage image_;
};

} // namespace host
