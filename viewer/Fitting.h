#pragma once

#include <QSize>
#include <QSizeF>

#include <cstdint>

namespace viewer {

// A box whose width and height are single-precision pixel values, read back as they were set.
class SizedBox {
  public:
    virtual ~SizedBox() = default;
    virtual float boxWidth() const = 0;
    virtual float boxHeight() const = 0;
    virtual void setBoxWidth(float width) = 0;
    virtual void setBoxHeight(float height) = 0;
};

// Scales `box`, which holds a picture's natural size, so that the picture fills the fit area with
// its proportions kept: the full fit height, unless the width this takes is greater than
// FitWidth; then the full fit width and less height. Small pictures are enlarged. Throws
// std::domain_error when the height, or (where the width limits) the width, rounds to 0.
void fitToArea(SizedBox& box, std::int32_t FitWidth, std::int32_t FitHeight);

// The size that fitToArea gives a box of `naturalSize`.
QSizeF fittedSize(QSize naturalSize, std::int32_t FitWidth, std::int32_t FitHeight);

} // namespace viewer
