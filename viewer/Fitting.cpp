#include "viewer/Fitting.h"

#include "host/convert/Conversions.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace viewer {

namespace {

// numerator / denominator * factor in double precision, quotient first, rounded to single
// precision. A division by zero, an invalid operation or an overflow is a failure.
float quotientTimes(std::int32_t numerator, std::int32_t denominator, std::int32_t factor) {
    if (denominator == 0) {
        throw std::domain_error("picture size with a side of 0 pixels cannot be fitted");
    }
    const double result =
        static_cast<double>(numerator) / static_cast<double>(denominator) * factor;
    if (!std::isfinite(result) || std::fabs(result) > FLT_MAX) {
        throw std::overflow_error("fitted picture size overflows");
    }
    return static_cast<float>(result);
}

class PlainBox final : public SizedBox {
  public:
    PlainBox(float width, float height) : width_(width), height_(height) {}
    float boxWidth() const override { return width_; }
    float boxHeight() const override { return height_; }
    void setBoxWidth(float width) override { width_ = width; }
    void setBoxHeight(float height) override { height_ = height; }

  private:
    float width_;
    float height_;
};

} // namespace

void fitToArea(SizedBox& box, std::int32_t FitWidth, std::int32_t FitHeight) {
    // The natural size, taken once: the second computation uses it too, not the size set below.
    const std::int32_t h = host::floatToInt32(box.boxHeight());
    const std::int32_t w = host::floatToInt32(box.boxWidth());
    box.setBoxHeight(static_cast<float>(FitHeight));
    box.setBoxWidth(quotientTimes(w, h, FitHeight));
    if (static_cast<double>(box.boxWidth()) > static_cast<double>(FitWidth)) {
        box.setBoxWidth(static_cast<float>(FitWidth));
        box.setBoxHeight(quotientTimes(h, w, FitWidth));
    }
}

QSizeF fittedSize(QSize naturalSize, std::int32_t FitWidth, std::int32_t FitHeight) {
    PlainBox box(static_cast<float>(naturalSize.width()), static_cast<float>(naturalSize.height()));
    fitToArea(box, FitWidth, FitHeight);
    return {box.boxWidth(), box.boxHeight()};
}

} // namespace viewer
