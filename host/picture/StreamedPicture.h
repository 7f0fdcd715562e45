#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"
#include "host/picture/RowReducer.h"

#include <QImage>
#include <QRgb>
#include <QSize>

#include <optional>

namespace host {

// What the rows of a picture show where its file ends before them: the mid grey that a cut JPEG
// shows too (libjpeg's), so that every format shows missing data alike.
inline constexpr QRgb MissingRowPixel = qRgb(128, 128, 128);

// A picture whose rows arrive one at a time in the order its file stores them, made into what
// is drawn: reduced to the draw size while the rows arrive when it is drawn smaller, so that the
// whole picture is never held; gathered whole and scaled once when it is drawn as large or
// larger (then it is no larger than what is drawn).
class StreamedPicture {
  public:
    using RowOrder = RowReducer::RowOrder;
    using PixelFormat = RowReducer::PixelFormat;

    // `drawSize` as the loader was told it for `natural`; empty when the picture is not going
    // to be seen (it is then reduced to a single pixel). Throws PictureLoadError when what it
    // would hold breaks the picture memory bound.
    StreamedPicture(QSize natural, QSize drawSize, RowOrder order, PixelFormat format);

    // The next `count` rows, each natural.width() pixels of 4 bytes in the memory order of
    // `format` (RGB32 or premultiplied ARGB32), `stride` bytes apart.
    void addRows(const uchar* first, qsizetype stride, int count);
    // The next `count` rows, all the same as `row`; costs the result's rows, not the source's.
    void addRepeatedRow(const uchar* row, int count);

    int rowsAdded() const { return rowsAdded_; }
    int rowsMissing() const { return natural_.height() - rowsAdded_; }

    // The picture to draw once every row has arrived, its colours converted from `source` to
    // `display` (only an opaque picture's). Throws std::logic_error while rows are missing.
    Picture finish(const ColourProfile& source, const ColourProfile& display);

  private:
    uchar* wholeRow(int arrival);

    QSize natural_;
    QSize drawSize_;
    RowOrder order_;
    int rowsAdded_ = 0;
    std::optional<RowReducer> reducer_;
    QImage whole_;
};

} // namespace host
