/*
 * Splits a picture into runs of rows and converts each on the pool while later rows are still
 * being decoded. rowsDecoded() queues full runs, and finish() converts the remainder itself and
 * then waits. The counters and the list of futures have no lock, so one thread must make all the
 * calls.
 */
#include "host/colour/BackgroundConversion.h"

#include <QThreadPool>
#include <QtConcurrentRun>

#include <algorithm>
#include <stdexcept>

namespace host {

// A task takes the whole rows that fit in 65536 pixels, 65 at a width of 1000, but at least one.
BackgroundConversion::BackgroundConversion(std::shared_ptr<const ColourTransform> transform,
                                           std::uint8_t* pixels, qsizetype stride, int width)
    : transform_(std::move(transform)), pixels_(pixels), stride_(stride), width_(width),
      rowsPerTask_(static_cast<int>(
          std::max<qsizetype>(1, ColourTransform::PixelsWorthAThread / std::max(width, 1)))) {
    // Checked here, so that no conversion on another thread can fail.
    if (!transform_ || stride < qsizetype{width} * 4) {
        throw std::invalid_argument("no transform, or a stride that does not fit the width");
    }
}

BackgroundConversion::~BackgroundConversion() {
    waitForAll();
}

void BackgroundConversion::rowsDecoded(int rows) {
    decoded_ = std::max(decoded_, rows);
    QThreadPool* pool = QThreadPool::globalInstance();
    // With 65 rows a task and 150 decoded, 0 to 65 and 65 to 130 are queued; the last 20 wait for
    // a later call or finish().
    while (decoded_ - handedOut_ >= rowsPerTask_) {
        const int first = handedOut_;
        handedOut_ += rowsPerTask_;
        if (pool == nullptr) {
            convert(first, handedOut_);
        } else {
            const int end = handedOut_;
            underWay_.push_back(
                QtConcurrent::run(pool, [this, first, end] { convert(first, end); }));
        }
    }
}

void BackgroundConversion::finish() {
    convert(handedOut_, decoded_);
    handedOut_ = decoded_;
    waitForAll();
}

void BackgroundConversion::convert(int first, int end) {
    transform_->apply(pixels_ + first * stride_, stride_, width_, end - first);
}

void BackgroundConversion::waitForAll() {
    for (QFuture<void>& conversion : underWay_) {
        conversion.waitForFinished();
    }
    underWay_.clear();
}

} // namespace host
