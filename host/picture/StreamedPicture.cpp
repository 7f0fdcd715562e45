#include "host/picture/StreamedPicture.h"
#include "host/picture/UninitialisedArray.h"

#include "host/picture/DisplayColours.h"
#include "host/picture/DrawScaling.h"
#include "host/picture/PictureLimits.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace host {

namespace {

// Whether a picture of `natural` is made smaller in both axes, or kept in one, to be `target`:
// then it is reduced while its rows come. Enlarged, it is small already, and Qt's scaling
// enlarges it.
bool reducesWhileRowsArrive(QSize natural, QSize target) {
    return target.width() <= natural.width() && target.height() <= natural.height() &&
           target != natural;
}

// A band's size: enough rows that handing it to another thread costs nothing worth noting, also
// for a narrow picture (a band of 64 rows of one pixel cost more to hand over than to reduce),
// few enough that a very wide picture's bands stay small.
constexpr qsizetype BandBytes = qsizetype{1} << 20;
constexpr int MostBandRows = 4096;

} // namespace

StreamedPicture::StreamedPicture(QSize natural, QSize drawSize, RowOrder order, PixelFormat format)
    : natural_(natural), drawSize_(drawSize), order_(order),
      rowBytes_(static_cast<qsizetype>(natural.width()) * 4) {
    const QSize reduced = drawSize.isEmpty() ? QSize(1, 1) : drawSize;
    if (reducesWhileRowsArrive(natural, reduced)) {
        reducer_.emplace(natural, reduced, order, format);
        if (rowBytes_ > BandBytes) {
            // Not even one row is held: such rows come as runs.
            tooWide_ = true;
            return;
        }
        bandRows_ = static_cast<int>(std::clamp<qsizetype>(
            BandBytes / rowBytes_, 1, std::min(MostBandRows, natural.height())));
        // Not cleared: every row is written before it is read, and a band's memory is touched
        // only as far as rows come.
        for (std::unique_ptr<uchar[]>& band : bands_) {
            band = makeUninitialisedArray<uchar>(static_cast<std::size_t>(rowBytes_) *
                                                 static_cast<std::size_t>(bandRows_));
        }
        return;
    }
    if (!fitsPictureLimit(natural)) {
        throw PictureLoadError("the picture is too large");
    }
    whole_ = QImage(natural, format == PixelFormat::Opaque ? QImage::Format_RGB32
                                                           : QImage::Format_ARGB32_Premultiplied);
    if (whole_.isNull()) {
        throw PictureLoadError("out of memory for the picture");
    }
}

bool StreamedPicture::takesAnyOrder(QSize natural, QSize drawSize, PixelFormat format) {
    const QSize reduced = drawSize.isEmpty() ? QSize(1, 1) : drawSize;
    return !reducesWhileRowsArrive(natural, reduced) || RowReducer::fitsInAnyOrder(reduced, format);
}

StreamedPicture::~StreamedPicture() {
    if (reducing_.isValid()) {
        reducing_.waitForFinished();
    }
}

int StreamedPicture::nextPlace() const {
    switch (order_) {
    case RowOrder::TopFirst:
        return rowsAdded_;
    case RowOrder::BottomFirst:
        return natural_.height() - 1 - rowsAdded_;
    case RowOrder::AnyOrder:
        break;
    }
    return place_;
}

uchar* StreamedPicture::wholeRow(int ahead) {
    const int step = order_ == RowOrder::BottomFirst ? -1 : placeStep();
    return whole_.scanLine(nextPlace() + ahead * step);
}

void StreamedPicture::checkWholeRows() const {
    if (tooWide_ || runRowUnderWay_) {
        throw std::logic_error("StreamedPicture: rows this wide come as runs, and after the row "
                               "of runs under way");
    }
}

uchar* StreamedPicture::nextRows() {
    checkWholeRows();
    return reducer_ ? bands_[current_].get() + bandFill_ * rowBytes_ : wholeRow(0);
}

qsizetype StreamedPicture::nextStride() const {
    if (reducer_) {
        return rowBytes_;
    }
    // A picture stored bottom row first fills the whole image upwards.
    return order_ == RowOrder::BottomFirst ? -whole_.bytesPerLine()
                                           : whole_.bytesPerLine() * placeStep();
}

int StreamedPicture::nextRoom() const {
    int room = std::min(reducer_ ? bandRows_ - bandFill_ : rowsMissing(), rowsMissing());
    if (order_ == RowOrder::AnyOrder) {
        // Only as far as the rows placed go inside the picture.
        room = std::min(room, std::max(0, (natural_.height() - 1 - place_) / placeStep_ + 1));
    }
    return room;
}

void StreamedPicture::rowsWritten(int count) {
    checkWholeRows();
    if (count < 0 || count > nextRoom()) {
        throw std::logic_error("StreamedPicture: more rows than there is room for");
    }
    if (reducer_ && bandFill_ == 0) {
        bandPlace_ = place_;
    }
    rowsAdded_ += count;
    place_ += count * placeStep_;
    if (reducer_) {
        bandFill_ += count;
        if (bandFill_ == bandRows_ || rowsMissing() == 0) {
            handOff();
        }
    }
}

void StreamedPicture::placeRows(int first, int step) {
    if (order_ != RowOrder::AnyOrder || step < 1) {
        throw std::logic_error("StreamedPicture: only rows in any order are placed");
    }
    // A band holds rows of one run of places.
    if (reducer_) {
        handOff();
    }
    place_ = first;
    placeStep_ = step;
}

void StreamedPicture::handOff() {
    if (reducing_.isValid()) {
        reducing_.waitForFinished();
    }
    if (bandFill_ == 0) {
        return;
    }
    const uchar* const band = bands_[current_].get();
    const int count = bandFill_;
    const int place = bandPlace_;
    const int step = placeStep_;
    const auto reduce = [this, band, count, place, step] {
        if (order_ == RowOrder::AnyOrder) {
            reducer_->addRowsAt(place, step, band, rowBytes_, count);
        } else {
            reducer_->addRows(band, rowBytes_, count);
        }
    };
    if (QThreadPool* pool = QThreadPool::globalInstance(); pool != nullptr) {
        reducing_ = QtConcurrent::run(pool, reduce);
    } else {
        reduce();
    }
    current_ ^= 1;
    bandFill_ = 0;
}

void StreamedPicture::drain() {
    handOff();
    if (reducing_.isValid()) {
        reducing_.waitForFinished();
        reducing_ = {};
    }
}

void StreamedPicture::addRows(const uchar* first, qsizetype stride, int count) {
    checkWholeRows();
    if (count < 0 || count > rowsMissing()) {
        throw std::logic_error("StreamedPicture: more rows than the picture has");
    }
    for (int done = 0; done < count;) {
        const int part = std::min(nextRoom(), count - done);
        uchar* const to = nextRows();
        for (int k = 0; k < part; ++k) {
            std::memcpy(to + k * nextStride(), first + (done + k) * stride,
                        static_cast<std::size_t>(rowBytes_));
        }
        rowsWritten(part);
        done += part;
    }
}

void StreamedPicture::addRepeatedRow(const uchar* row, int count) {
    checkWholeRows();
    if (count < 0 || count > rowsMissing()) {
        throw std::logic_error("StreamedPicture: more rows than the picture has");
    }
    if (order_ == RowOrder::AnyOrder &&
        (count > 0 &&
         place_ + static_cast<long long>(count - 1) * placeStep_ >= natural_.height())) {
        throw std::logic_error("StreamedPicture: rows placed outside the picture");
    }
    if (reducer_) {
        // After the rows before it, in order.
        drain();
        if (order_ == RowOrder::AnyOrder) {
            reducer_->addRepeatedRowAt(place_, placeStep_, count, row);
        } else {
            reducer_->addRepeatedRow(row, count);
        }
    } else {
        for (int k = 0; k < count; ++k) {
            std::memcpy(wholeRow(k), row, static_cast<std::size_t>(rowBytes_));
        }
    }
    rowsAdded_ += count;
    place_ += count * placeStep_;
}

QRgb* StreamedPicture::startRunRow(QRgb background) {
    if (order_ == RowOrder::AnyOrder || runRowUnderWay_ || rowsMissing() == 0) {
        throw std::logic_error("StreamedPicture: no row of runs can start here");
    }
    // A row of one run in every so many pixels costs less held whole than run by run; the row
    // before tells, so a row held whole is paid for by the runs of the row before it.
    constexpr long long PixelsForARun = 32;
    runRowHeld_ = !reducer_ || (!tooWide_ && runsBefore_ * PixelsForARun > natural_.width());
    runRowUnderWay_ = true;
    runBackground_ = background;
    if (!runRowHeld_) {
        // After the rows before it, in order.
        drain();
        return nullptr;
    }
    // Made in a row of its own, which stays in the cache while the decoder writes it pixel by
    // pixel, and copied on whole.
    runRow_.resize(static_cast<std::size_t>(natural_.width()));
    return runRow_.data();
}

void StreamedPicture::addRun(int x, QRgb pixel, int count) {
    if (!runRowUnderWay_ || runRowHeld_ || !reducer_) {
        throw std::logic_error("StreamedPicture: no row of runs under way, or it is held whole");
    }
    reducer_->addRun(x, pixel, count);
}

void StreamedPicture::addRunPixels(int x, const QRgb* pixels, int count) {
    if (!runRowUnderWay_ || runRowHeld_ || !reducer_) {
        throw std::logic_error("StreamedPicture: no row of runs under way, or it is held whole");
    }
    reducer_->addRunPixels(x, reinterpret_cast<const uchar*>(pixels), count);
}

void StreamedPicture::finishRunRow(long long runs) {
    if (!runRowUnderWay_) {
        throw std::logic_error("StreamedPicture: no row of runs under way");
    }
    runRowUnderWay_ = false;
    runsBefore_ = runs;
    if (!runRowHeld_ && reducer_) {
        reducer_->finishRunRow(runBackground_);
        ++rowsAdded_;
    } else {
        addRows(reinterpret_cast<const uchar*>(runRow_.data()), 0, 1);
    }
}

void StreamedPicture::dropRunRow() {
    if (runRowUnderWay_ && !runRowHeld_ && reducer_) {
        reducer_->dropRunRow();
    }
    runRowUnderWay_ = false;
}

void StreamedPicture::addRowsOf(QRgb pixel, int count) {
    if (runRowUnderWay_ || order_ == RowOrder::AnyOrder || count < 0 || count > rowsMissing()) {
        throw std::logic_error("StreamedPicture: rows of one colour cannot come here");
    }
    if (reducer_) {
        drain();
        reducer_->addRowsOf(pixel, count);
    } else {
        for (int k = 0; k < count; ++k) {
            auto* const row = reinterpret_cast<QRgb*>(wholeRow(k));
            std::fill(row, row + natural_.width(), pixel);
        }
    }
    rowsAdded_ += count;
}

Picture StreamedPicture::finish(const ColourProfile& source, const ColourProfile& display) {
    if (rowsMissing() > 0) {
        throw std::logic_error("StreamedPicture: rows are missing");
    }
    if (reducer_) {
        drain();
        QImage reduced = reducer_->takeImage();
        reducer_.reset();
        return {natural_, inDisplayColours(std::move(reduced), source, display)};
    }
    return {natural_,
            scaledForDrawing(inDisplayColours(std::move(whole_), source, display), drawSize_)};
}

} // namespace host
