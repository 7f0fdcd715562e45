#pragma once

#include "host/colour/ColourTransform.h"

#include <QFuture>

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

// Converts a picture's rows with a transform on Qt's global thread pool while the decoder goes
// on with the next ones, so that converting adds little to the time the decode takes. The
// decoder hands rows over in order, top to bottom, once it will not write them again.
class BackgroundConversion {
  public:
    // `pixels`, `stride`, `width`: the picture's buffer (as ColourTransform::apply takes it),
    // which must outlive this object. Throws std::invalid_argument when `transform` is null or
    // `stride` is smaller than a row.
    BackgroundConversion(std::shared_ptr<const ColourTransform> transform, std::uint8_t* pixels,
                         qsizetype stride, int width);
    // Waits for the conversions under way, also when the decode was given up, so that none
    // writes to the buffer afterwards.
    ~BackgroundConversion();
    BackgroundConversion(const BackgroundConversion&) = delete;
    BackgroundConversion& operator=(const BackgroundConversion&) = delete;

    // The first `rows` rows hold their final decoded pixels.
    void rowsDecoded(int rows);

    // Converts the rows handed over and not yet under way, on this thread, and returns once
    // every row handed over is converted.
    void finish();

  private:
    void convert(int first, int end);
    void waitForAll();

    std::shared_ptr<const ColourTransform> transform_;
    std::uint8_t* pixels_;
    qsizetype stride_;
    int width_;
    int rowsPerTask_;
    // Rows before this one are converted or under way.
    int handedOut_ = 0;
    int decoded_ = 0;
    std::vector<QFuture<void>> underWay_;
};

} // namespace host
