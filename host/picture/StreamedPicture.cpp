#include "host/picture/StreamedPicture.h"

#include "host/picture/DisplayColours.h"
#include "host/picture/DrawScaling.h"
#include "host/picture/PictureLimits.h"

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

} // namespace

StreamedPicture::StreamedPicture(QSize natural, QSize drawSize, RowOrder order, PixelFormat format)
    : natural_(natural), drawSize_(drawSize), order_(order) {
    const QSize reduced = drawSize.isEmpty() ? QSize(1, 1) : drawSize;
    if (reducesWhileRowsArrive(natural, reduced)) {
        reducer_.emplace(natural, reduced, order, format);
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

uchar* StreamedPicture::wholeRow(int arrival) {
    return whole_.scanLine(order_ == RowOrder::TopFirst ? arrival
                                                        : natural_.height() - 1 - arrival);
}

void StreamedPicture::addRows(const uchar* first, qsizetype stride, int count) {
    if (count < 0 || count > rowsMissing()) {
        throw std::logic_error("StreamedPicture: more rows than the picture has");
    }
    if (reducer_) {
        reducer_->addRows(first, stride, count);
    } else {
        const auto bytes = static_cast<std::size_t>(natural_.width()) * 4;
        for (int k = 0; k < count; ++k) {
            std::memcpy(wholeRow(rowsAdded_ + k), first + k * stride, bytes);
        }
    }
    rowsAdded_ += count;
}

void StreamedPicture::addRepeatedRow(const uchar* row, int count) {
    if (count < 0 || count > rowsMissing()) {
        throw std::logic_error("StreamedPicture: more rows than the picture has");
    }
    if (reducer_) {
        reducer_->addRepeatedRow(row, count);
    } else {
        const auto bytes = static_cast<std::size_t>(natural_.width()) * 4;
        for (int k = 0; k < count; ++k) {
            std::memcpy(wholeRow(rowsAdded_ + k), row, bytes);
        }
    }
    rowsAdded_ += count;
}

Picture StreamedPicture::finish(const ColourProfile& source, const ColourProfile& display) {
    if (rowsMissing() > 0) {
        throw std::logic_error("StreamedPicture: rows are missing");
    }
    if (reducer_) {
        QImage reduced = reducer_->takeImage();
        reducer_.reset();
        return {natural_, inDisplayColours(std::move(reduced), source, display)};
    }
    return {natural_,
            scaledForDrawing(inDisplayColours(std::move(whole_), source, display), drawSize_)};
}

} // namespace host
