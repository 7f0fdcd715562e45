/*
 * Keeps printed lines as data and repaints them all into an image whenever a size is set or a line
 * is added, so lines survive a resize. The print position only moves down, and resizing leaves it
 * alone.
 */
#include "viewer/DrawingBox.h"

#include "viewer/ControlGeometry.h"
#include "viewer/ImageBox.h"

#include <QFontMetricsF>

namespace viewer {

DrawingBox::DrawingBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Neither size has an initial value, so both are set before redraw() reads them.
    width_ = widthOf(*this);
    height_ = heightOf(*this);
    redraw();
}

void DrawingBox::setBoxWidth(float width) {
    width_ = width;
    setWidth(*this, width);
    redraw();
}

void DrawingBox::setBoxHeight(float height) {
    height_ = height;
    setHeight(*this, height);
    redraw();
}

float DrawingBox::textWidth(const QString& text) const {
    return static_cast<float>(fontMetrics().horizontalAdvance(text));
}

float DrawingBox::textHeight(const QString& /*text*/) const {
    return static_cast<float>(fontMetrics().height());
}

void DrawingBox::print(const QString& text) {
    // Without an image the text is dropped, not kept for a later resize.
    if (drawn_.isNull()) {
        return;
    }
    const QFontMetricsF metrics(font(), &drawn_);
    // The origin is the baseline: with ascent 12 and height 15, lines go at 12, then 27.
    drawing_.lines.push_back({QPointF(0, currentY_ + metrics.ascent()), text, font(),
                              palette().color(QPalette::WindowText)});
    currentY_ += metrics.height();
    drawnText_ += drawnText_.isEmpty() ? text : QLatin1Char('\n') + text;
    redraw();
}

host::Picture DrawingBox::drawnPicture() const {
    return {QSize(sizeInPixels(width_), sizeInPixels(height_)), drawn_};
}

void DrawingBox::redraw() {
    drawing_.size = QSizeF(width_, height_);
    drawing_.background = palette().color(QPalette::Window);
    // Drawn at the screen's full resolution, so the placard is as sharp as the text around it.
    const qreal ratio = devicePixelRatioF();
    drawn_ = drawing_.drawnAt(ImageBox::drawSize({width_, height_}, ratio), ratio);
}

} // namespace viewer
