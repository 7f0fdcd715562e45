#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"
#include "host/picture/RowReducer.h"

#include <QImage>
#include <QRgb>
#include <QSize>

#include <QFuture>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace host {

// What the rows of a picture show where its file ends before them: the mid grey that a cut JPEG
// shows too (libjpeg's), so that every format shows missing data alike.
inline constexpr QRgb MissingRowPixel = qRgb(128, 128, 128);

// A picture whose rows arrive one at a time in the order its file stores them, made into what
// is drawn: reduced to the draw size while the rows arrive when it is drawn smaller, so that the
// whole picture is never held; gathered whole and scaled once when it is drawn as large or
// larger (then it is no larger than what is drawn). Rows are reduced a band at a time on another
// thread while the decoder makes the next band, so that reducing adds little to the decode.
class StreamedPicture {
  public:
    using RowOrder = RowReducer::RowOrder;
    using PixelFormat = RowReducer::PixelFormat;

    // `drawSize` as the loader was told it for `natural`; empty when the picture is not going
    // to be seen (it is then reduced to a single pixel). Throws PictureLoadError when what it
    // would hold breaks the picture memory bound. With RowOrder::AnyOrder every row goes where
    // placeRows() last said.
    StreamedPicture(QSize natural, QSize drawSize, RowOrder order, PixelFormat format);
    // Waits for the band under way, also when the decode was given up.
    ~StreamedPicture();
    StreamedPicture(const StreamedPicture&) = delete;
    StreamedPicture& operator=(const StreamedPicture&) = delete;

    // Whether a picture of `natural` drawn at `drawSize` takes RowOrder::AnyOrder within the
    // picture memory bound: reduced so, it keeps sums of a few times the reduced picture's size.
    static bool takesAnyOrder(QSize natural, QSize drawSize, PixelFormat format);

    // Where a decoder writes the next rows itself: up to nextRoom() rows (at least one), each
    // natural.width() pixels of 4 bytes in the memory order of the format (RGB32 or
    // premultiplied ARGB32), the first at nextRows(), each further one nextStride() bytes on.
    // rowsWritten() hands them on.
    uchar* nextRows();
    qsizetype nextStride() const;
    int nextRoom() const;
    void rowsWritten(int count);

    // The next `count` rows, `stride` bytes apart, copied.
    void addRows(const uchar* first, qsizetype stride, int count);
    // The next `count` rows, all the same as `row`; costs the result's rows, not the source's.
    void addRepeatedRow(const uchar* row, int count);

    // RowOrder::AnyOrder: the rows from now on are rows `first`, `first` + `step`, ... of the
    // picture, top row 0; each row must come once. Throws std::logic_error in the other orders.
    void placeRows(int first, int step);

    // Rows given as runs, as RowReducer takes them (not in AnyOrder): a row too wide to hold in
    // a band comes only this way (rowsTooWideToHold()), and a row of a few runs over a
    // background costs per run this way. startRunRow() begins the next row, whose pixels that no
    // run gives are `background`. Where the row before had many runs for its width (then its
    // pixels cost less than its runs) the row is held whole: startRunRow() gives it, and the
    // decoder writes every pixel of it there itself; else it gives null, and the runs come left
    // to right through addRun() and addRunPixels(). finishRunRow() ends the row, told how many
    // runs and pixels given one by one made it.
    bool rowsTooWideToHold() const { return tooWide_; }
    QRgb* startRunRow(QRgb background);
    void addRun(int x, QRgb pixel, int count);
    void addRunPixels(int x, const QRgb* pixels, int count);
    void finishRunRow(long long runs);
    // Forgets the row of runs under way, which does not count as added (its data ended).
    void dropRunRow();
    // The next `count` rows, all of `pixel`, at the cost of the result's rows whatever their
    // width.
    void addRowsOf(QRgb pixel, int count);

    int rowsAdded() const { return rowsAdded_; }
    int rowsMissing() const { return natural_.height() - rowsAdded_; }

    // The picture to draw once every row has arrived, its colours converted from `source` to
    // `display` (only an opaque picture's). Throws std::logic_error while rows are missing.
    Picture finish(const ColourProfile& source, const ColourProfile& display);

  private:
    // The row of the whole picture where the `ahead`th row from the next one goes.
    uchar* wholeRow(int ahead);
    // The row of the picture where the next one goes, and the step to the one after.
    int nextPlace() const;
    int placeStep() const { return order_ == RowOrder::AnyOrder ? placeStep_ : 1; }
    // Hands the rows written into the current band to the reducer, on another thread.
    void handOff();
    // Throws std::logic_error for rows given whole where they come as runs, or while a row of
    // runs is under way.
    void checkWholeRows() const;
    // Hands off what the current band holds and waits until the reducer has every row.
    void drain();

    QSize natural_;
    QSize drawSize_;
    RowOrder order_;
    int rowsAdded_ = 0;
    qsizetype rowBytes_;
    std::optional<RowReducer> reducer_;
    // The two bands that rows are written into while the other is reduced, each `bandRows_`.
    std::array<std::unique_ptr<uchar[]>, 2> bands_;
    int bandRows_ = 0;
    int current_ = 0;
    int bandFill_ = 0;
    // RowOrder::AnyOrder: where the next row goes and the step between rows; where the current
    // band's first row goes.
    int place_ = 0;
    int placeStep_ = 1;
    int bandPlace_ = 0;
    // Rows wider than a band come as runs. A row of runs under way is held whole (in a row of
    // its own), or its runs go to the reducer as they come; the runs of the row before.
    bool tooWide_ = false;
    bool runRowUnderWay_ = false;
    bool runRowHeld_ = false;
    QRgb runBackground_ = 0;
    long long runsBefore_ = 0;
    std::vector<QRgb> runRow_;
    QFuture<void> reducing_;
    QImage whole_;
};

} // namespace host
