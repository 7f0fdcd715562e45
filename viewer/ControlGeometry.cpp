/*
 * Carries single-precision positions and sizes over to whole widget pixels, limiting them to
 * QWIDGETSIZE_MAX before rounding so that a huge value cannot overflow int.
 */
#include "viewer/ControlGeometry.h"

#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

int positionInPixels(float position) {
    const float limit = QWIDGETSIZE_MAX;
    // Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    return static_cast<int>(std::lround(std::clamp(position, -limit, limit)));
}

} // namespace

int sizeInPixels(float size) {
    // Written as a negation so that NaN, which fails every comparison, gives 0 too.
    if (!(size > 0)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::min(size, static_cast<float>(QWIDGETSIZE_MAX))));
}

float widthOf(const QWidget& control) {
    return static_cast<float>(control.width());
}
float heightOf(const QWidget& control) {
    return static_cast<float>(control.height());
}

void setTop(QWidget& control, float top) {
    control.move(control.x(), positionInPixels(top));
}

void setWidth(QWidget& control, float width) {
    control.resize(sizeInPixels(width), control.height());
}

void setHeight(QWidget& control, float height) {
    control.resize(control.width(), sizeInPixels(height));
}

} // namespace viewer
