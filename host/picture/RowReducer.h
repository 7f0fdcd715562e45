#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <utility>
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
        // Each row arrives with its place (addRowsAt, addRepeatedRowAt), as the passes of an
        // interlaced GIF bring them. The sums of every output row are kept until the last row
        // has come (so a few times the memory of the result), and give the same pixels, since
        // the sums are of whole numbers.
        AnyOrder,
    };
    enum class PixelFormat {
        // QImage::Format_RGB32 in and out: the fourth byte of a pixel is ignored, and 0xFF in
        // the result.
        Opaque,
        // QImage::Format_ARGB32_Premultiplied in and out, alpha scaled like the colours.
        Premultiplied,
    };

    // Throws PictureLoadError when what the reducer holds, the target picture and a few rows of
    // sums, would break the picture memory bound (so always for a target beyond
    // fitsPictureLimit) or there is no memory for it; std::invalid_argument when `source` or
    // `target` is empty or `target` is larger than `source` in either axis.
    RowReducer(QSize source, QSize target, RowOrder order = RowOrder::TopFirst,
               PixelFormat format = PixelFormat::Opaque);

    // Whether a reducer of `target` in AnyOrder keeps within the picture memory bound (it keeps
    // the sums of every output row).
    static bool fitsInAnyOrder(QSize target, PixelFormat format);

    // The next `count` rows, in the order given at construction: each row source.width() pixels
    // of 4 bytes in the memory order of the pixel format, the row after `firstRow` starting
    // `stride` bytes later. For BottomFirst the row at `firstRow` is the lowest of the band.
    // Throws std::logic_error beyond the source's last row, and for AnyOrder.
    void addRows(const uchar* firstRow, qsizetype stride, int count);

    // The next `count` rows, all the same as `row`: the row is reduced across once, and the
    // copies cost only the output rows they reach, so that a run of rows of one colour (the
    // fill of a file that ends early, a background) costs what the result costs.
    void addRepeatedRow(const uchar* row, int count);

    // AnyOrder: the `count` source rows `place`, `place` + `step`, ..., laid out as addRows
    // takes them; each source row must come once. Throws std::logic_error for a place outside
    // the source and in the other orders.
    void addRowsAt(int place, int step, const uchar* firstRow, qsizetype stride, int count);
    // AnyOrder: the same, each row the same as `row`, reduced across once.
    void addRepeatedRowAt(int place, int step, int count, const uchar* row);

    // The next row as runs, left to right: `count` pixels of `pixel` from source column `x`
    // (past the runs before), or the `count` pixels at `pixels`; finishRunRow() ends the row,
    // the pixels no run gave being `background`, which is the same for every such row of a
    // reducer. A row costs per run and per output pixel its runs reach, whatever its width:
    // a row of a few runs over a background (a run-length BMP's) costs what its runs cost, and a
    // row too wide to hold costs no more memory than the result's row. The pixels are those of
    // the same row given whole. Throws std::logic_error for runs out of order or outside the
    // row, for rows given whole while a row of runs is under way, and for AnyOrder.
    void addRun(int x, QRgb pixel, int count);
    void addRunPixels(int x, const uchar* pixels, int count);
    void finishRunRow(QRgb background);
    // Forgets the runs of the row under way, which is then not added (its data ended).
    void dropRunRow();
    // The next `count` rows, all of `pixel`: they cost the output rows they reach.
    void addRowsOf(QRgb pixel, int count);

    // Whether every row of the source has arrived.
    bool isComplete() const { return rowsAdded_ == sourceSize_.height(); }

    // The result while it is being made: for TopFirst its first finishedRows() rows hold their
    // final pixels already, and stay where they are until takeImage(); so work on them (the
    // conversion of their colours) can go on while the next source rows arrive.
    uchar* resultBits() { return image_.bits(); }
    qsizetype resultStride() const { return image_.bytesPerLine(); }
    int finishedRows() const { return order_ == RowOrder::TopFirst ? nextOutputRow_ : 0; }

    // The reduced picture at exactly the target size, Format_RGB32 with every fourth byte 0xFF or
    // Format_ARGB32_Premultiplied; the reducer keeps nothing of it. Throws std::logic_error
    // while rows are missing.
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
        // What an output pixel whose span is `span` takes of the source pixels `first` to `last`
        // together, 0 outside its span.
        std::uint32_t weightOver(const Span& span, int first, int last) const;

      private:
        int sourceLength_;
        std::int64_t step_;
        std::uint32_t fullWeight_;
    };

    template <int Rows>
    void reduceRowsHorizontally(const uchar* first, qsizetype stride);
    // Reduces `count` rows across, a few at a time, and hands each to `add` with its slot among
    // the reduced rows and its index from 0.
    template <class Add>
    void reduceRows(const uchar* firstRow, qsizetype stride, int count, Add add);
    // What a reducer of `target` with `openRows` output rows open holds, in bytes.
    static std::size_t heldBytes(QSize target, std::size_t lanesPerPixel, int openRows);
    // The checks of the next `count` rows in order, and the source rows they are, lowest first.
    void checkNextRows(int count) const;
    std::pair<int, int> nextSourceRows(int count) const;
    // The checks of the places of AnyOrder rows.
    void checkPlaces(int place, int step, int count) const;
    // The source row that arrives as the `arrival`th, counted from 0.
    int sourceRowOf(int arrival) const;
    // Adds reduced row `reducedRow`, standing for each source row from `first` to `last`.
    void addReducedRow(int reducedRow, int first, int last);
    // AnyOrder: the same, into every output row the source rows reach; none is finished.
    void addReducedRowAnywhere(int reducedRow, int first, int last);
    // Hands each output row that source rows `first` to `last` reach, with its weight for them,
    // to `add`, and finishes those that have all their source rows.
    template <class Add>
    void forOutputRows(int first, int last, Add add);
    void addToSums(int reducedRow, int outputRow, std::uint32_t weight);
    // Runs: checks that a run may come here, and sets up what rows of runs keep.
    void startRun(int x, int count);
    void addRunWeighted(int x, int last, QRgb pixel);
    // The whole span of output column `column`.
    std::uint32_t columnWeight(int column) const;
    void finishOutputRow(int outputRow);
    std::uint32_t* sumsOf(int outputRow);

    QSize sourceSize_;
    RowOrder order_;
    PixelFormat format_;
    // The sums each output pixel has: blue, green and red, and alpha for Premultiplied.
    std::size_t lanesPerPixel_;
    Axis columns_, rows_;
    // The columns' spans, looked up for every row; the rows' are worked out when needed.
    std::vector<Span> columnSpans_;
    // The output rows being summed up are those that have had some of their source rows and
    // not yet all: at most `openRows_` neighbours, row y in slot y % openRows_ of `sums_` (for
    // AnyOrder every output row).
    int openRows_;
    // The next output row to finish: counting up from the top for TopFirst, down for BottomFirst.
    int nextOutputRow_;
    int rowsAdded_ = 0;
    // A few source rows reduced to the output's width, `reducedLength_` sums each: the lanes of
    // each output pixel, and a spare one at the end.
    std::size_t reducedLength_;
    std::vector<std::uint32_t> reducedRows_;
    // The sums of the open output rows, each laid out as a reduced row.
    std::vector<std::uint32_t> sums_;
    QImage image_;

    // Rows given as runs. The runs of the row under way are summed for each output column they
    // reach, with the weight they cover; at the row's end each such column's share beyond the
    // background's goes into the output rows, and the background's share of every column only
    // as a weight for each output row, added once when the row is finished. All is kept at the
    // output's width, made at the first run.
    struct RunRows {
        bool underWay = false;
        // Past the last run, and the first output column whose span reaches past it.
        int end = 0;
        int column = 0;
        // Per output column: the runs' weighted sums (four lanes each) and the weight they cover.
        std::vector<std::uint32_t> sums;
        std::vector<std::uint32_t> covered;
        // The output columns the row's runs reach, left to right.
        std::vector<int> reached;
        bool hasBackground = false;
        QRgb background = 0;
        // The background's row reduced across, and its weight in each open output row.
        std::vector<std::uint32_t> backgroundReduced;
        std::vector<std::uint32_t> backgroundWeight;
    };
    RunRows runs_;
};

} // namespace host
