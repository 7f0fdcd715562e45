/*
 * Keeps an off-screen image in step with the box's size and prints lines of text into it from the
 * top down. A size change copies the old drawing into a fresh image, so what no longer fits is
 * lost; the box should have its size before anything is printed.
 */
#include "viewer/DrawingBox.h"

#include "viewer/ControlGeometry.h"
#include "viewer/ImageBox.h"

#include <QPainter>

namespace viewer {

DrawingBox::DrawingBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    width_ = widthOf(*this);
    height_ = heightOf(*this);
    resizeDrawnImage();
}

void DrawingBox::setBoxWidth(float width) {
    width_ = width;
    setWidth(*this, width);
    resizeDrawnImage();
}

void DrawingBox::setBoxHeight(float height) {
    height_ = height;
    setHeight(*this, height);
    resizeDrawnImage();
}

float DrawingBox::textWidth(const QString& text) const {
    return static_cast<float>(fontMetrics().horizontalAdvance(text));
}

float DrawingBox::textHeight(const QString& /*text*/) const {
    return static_cast<float>(fontMetrics().height());
}

void DrawingBox::print(const QString& text) {
    // Without an image the line is dropped, and neither the position nor the recorded text
    // changes.
    if (drawn_.isNull()) {
        return;
    }
    QPainter painter(&drawn_);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font(), &drawn_);
    // drawText takes the baseline, hence the ascent: with ascent 12 and height 15, two lines have
    // baselines at 12 and 27.
    painter.drawText(QPointF(0, currentY_ + metrics.ascent()), text);
    currentY_ += metrics.height();
    drawnText_ += drawnText_.isEmpty() ? text : QLatin1Char('\n') + text;
}

host::Picture DrawingBox::drawnPicture() const {
    return {QSize(sizeInPixels(width_), sizeInPixels(height_)), drawn_};
}

void DrawingBox::resizeDrawnImage() {
    // Drawn at the screen's full resolution, so the placard is as sharp as the text around it.
    const qreal ratio = devicePixelRatioF();
    QImage resized(ImageBox::drawSize({width_, height_}, ratio), QImage::Format_RGB32);
    // Set before painting, so that the painter below works in the box's pixels, not the image's.
    resized.setDevicePixelRatio(ratio);
    resized.fill(palette().color(QPalette::Window));
    if (!drawn_.isNull() && !resized.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(QPointF(0, 0), drawn_);
    }
    drawn_ = std::move(resized);
}

} // namespace viewer
