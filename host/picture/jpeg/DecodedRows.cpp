#include "host/picture/jpeg/DecodedRows.h"
#include "host/picture/UninitialisedArray.h"

#include "host/picture/Picture.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace host {

namespace {

// CMYK as Adobe's programs store it, every channel inverted (255 = no ink), to RGB32 in place.
// By hand, since libjpeg gives CMYK only as it is stored and this Qt has no CMYK format.
void invertedCmykToRgb(uchar* first, qsizetype stride, int width, int count) {
    for (int y = 0; y < count; ++y) {
        uchar* pixel = first + y * stride;
        for (int x = 0; x < width; ++x, pixel += 4) {
            const unsigned c = pixel[0];
            const unsigned m = pixel[1];
            const unsigned yellow = pixel[2];
            const unsigned k = pixel[3];
            const QRgb rgb =
                qRgb(static_cast<int>((c * k + 127) / 255), static_cast<int>((m * k + 127) / 255),
                     static_cast<int>((yellow * k + 127) / 255));
            std::memcpy(pixel, &rgb, sizeof rgb);
        }
    }
}

} // namespace

void RowConversion::operator()(uchar* first, qsizetype stride, int count) const {
    if (cmykByHand_) {
        invertedCmykToRgb(first, stride, width_, count);
    } else if (cmykProfile_) {
        cmykProfile_->apply(first, stride, width_, count);
    }
}

WholeImage::WholeImage(QSize size, RowConversion convert,
                       const std::shared_ptr<const ColourTransform>& transform)
    : image_(size, QImage::Format_RGB32), convert_(std::move(convert)) {
    if (image_.isNull()) {
        throw PictureLoadError("out of memory for the picture");
    }
    if (transform) {
        colours_.emplace(transform, image_.bits(), image_.bytesPerLine(), image_.width());
    }
}

void WholeImage::filled(int y, int count) {
    convert_(image_.scanLine(y), stride(), count);
    if (colours_) {
        colours_->rowsDecoded(y + count);
    }
}

void WholeImage::repeat(int y, const uchar* row) {
    const auto bytes = static_cast<std::size_t>(image_.width()) * 4;
    for (int k = y; k < image_.height(); ++k) {
        std::memcpy(image_.scanLine(k), row, bytes);
    }
    filled(y, image_.height() - y);
}

QImage WholeImage::take() {
    if (colours_) {
        colours_->finish();
        colours_.reset();
    }
    return std::move(image_);
}

ReducedWhileDecoded::ReducedWhileDecoded(QSize decoded, QSize target, RowConversion convert,
                                         const std::shared_ptr<const ColourTransform>& transform)
    : reducer_(decoded, target), height_(decoded.height()),
      stride_(static_cast<qsizetype>(decoded.width()) * 4), convert_(std::move(convert)) {
    // Not cleared: every row is written before it is read, and a band's memory is touched only
    // as far as rows come (a file that ends at once costs none of it).
    for (std::unique_ptr<uchar[]>& band : bands_) {
        band = makeUninitialisedArray<uchar>(static_cast<std::size_t>(stride_) * BandRows);
    }
    if (transform) {
        colours_.emplace(transform, reducer_.resultBits(), reducer_.resultStride(), target.width());
    }
}

ReducedWhileDecoded::~ReducedWhileDecoded() {
    // Given up half-way: the band under way still reads the buffers.
    if (reducing_.isValid()) {
        reducing_.waitForFinished();
    }
}

void ReducedWhileDecoded::filled(int y, int count) {
    const int end = y + count;
    if (end - bandStart_ == BandRows || end == height_) {
        handOff(end - bandStart_);
    }
}

void ReducedWhileDecoded::repeat(int y, const uchar* row) {
    if (y > bandStart_) {
        handOff(y - bandStart_);
    }
    finishReducing();
    // The row made RGB32 in a band of its own, then added as often as it repeats.
    uchar* const copy = bands_[current_].get();
    std::memcpy(copy, row, static_cast<std::size_t>(stride_));
    convert_(copy, stride_, 1);
    reducer_.addRepeatedRow(copy, height_ - y);
    bandStart_ = height_;
    finishReducing();
}

QImage ReducedWhileDecoded::take() {
    finishReducing();
    if (colours_) {
        colours_->finish();
        colours_.reset();
    }
    return reducer_.takeImage();
}

// Reduces the `count` rows of the band just decoded, on another thread, and decodes on into the
// other band.
void ReducedWhileDecoded::handOff(int count) {
    finishReducing();
    uchar* const band = bands_[current_].get();
    const auto reduce = [this, band, count] {
        convert_(band, stride_, count);
        reducer_.addRows(band, stride_, count);
    };
    if (QThreadPool* pool = QThreadPool::globalInstance(); pool != nullptr) {
        reducing_ = QtConcurrent::run(pool, reduce);
    } else {
        reduce();
    }
    current_ ^= 1;
    bandStart_ += count;
}

// Waits for the band under way; the rows it finished go on to have their colours converted.
void ReducedWhileDecoded::finishReducing() {
    if (reducing_.isValid()) {
        reducing_.waitForFinished();
        reducing_ = {};
    }
    if (colours_) {
        colours_->rowsDecoded(reducer_.finishedRows());
    }
}

} // namespace host
