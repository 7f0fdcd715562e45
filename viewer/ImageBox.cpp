/*
 * Shows one picture at exact device pixels and keeps a scaled copy so that repaints stay cheap.
 * New content goes through setPicture, which drops that copy, and size changes go through
 * takeSize, which derives the widget's whole-pixel size from the single-precision width and
 * height. paintEvent then draws the picture itself if it already has the target size, and
 * otherwise the copy, remade when its size no longer fits.
 */
#include "viewer/ImageBox.h"

#include "viewer/ControlGeometry.h"

#include <QAccessible>
#include <QPainter>

#include <cmath>

namespace viewer {

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    width_ = widthOf(*this);
    height_ = heightOf(*this);
}

void ImageBox::setDrawing(Drawing drawing, const QString& description) {
    const QSize natural(sizeInPixels(static_cast<float>(drawing.size.width())),
                        sizeInPixels(static_cast<float>(drawing.size.height())));
    const qreal ratio = devicePixelRatioF();
    QImage drawn = drawing.drawnAt(drawSize(drawing.size, ratio), ratio);
    setPicture({natural, std::move(drawn)}, description);
    // Stored last because setPicture clears drawing_; set any earlier, it would be lost and later
    // sizes would enlarge the image instead of redrawing it.
    drawing_ = std::move(drawing);
}

void ImageBox::setPicture(host::Picture picture, const QString& description) {
    picture_ = std::move(picture);
    drawing_.reset();
    if (description != description_) {
        description_ = description;
        // The description is also the box's accessible name.
        for (const QAccessible::Event event :
             {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
            QAccessibleEvent changed(this, event);
            QAccessible::updateAccessibility(&changed);
        }
    }
    picture_.image.setDevicePixelRatio(devicePixelRatioF());
    // paintEvent compares only sizes, so a copy left here would show the previous picture in a box
    // of unchanged size.
    scaled_ = QImage();
    // A picture with transparency needs the background painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture_.image.hasAlphaChannel());
    if (!stretch_) {
        // The natural size is used, not the image's own, which may differ: the image can be
        // decoded smaller or drawn at the screen's ratio.
        width_ = static_cast<float>(picture_.naturalSize.width());
        height_ = static_cast<float>(picture_.naturalSize.height());
        takeSize();
    }
    update();
}

void ImageBox::setBoxWidth(float width) {
    width_ = width;
    takeSize();
}

void ImageBox::setBoxHeight(float height) {
    height_ = height;
    takeSize();
}

QSize ImageBox::drawSize(QSizeF size, qreal ratio) {
    return {sizeInPixels(static_cast<float>(size.width() * ratio)),
            sizeInPixels(static_cast<float>(size.height() * ratio))};
}

void ImageBox::takeSize() {
    // The widget covers every device pixel the picture is drawn on.
    const qreal ratio = devicePixelRatioF();
    // Rounding up matters at fractional ratios: 100 device pixels at 1.5 are 66.7 units, and 66
    // would cover only 99 of them, so the widget gets 67.
    const QSize device = drawSize({width_, height_}, ratio);
    resize(static_cast<int>(std::ceil(device.width() / ratio)),
           static_cast<int>(std::ceil(device.height() / ratio)));
}

void ImageBox::paintEvent(QPaintEvent* /*event*/) {
    const qreal ratio = devicePixelRatioF();
    const QSize target = drawSize({width_, height_}, ratio);
    if (target.isEmpty() || picture_.image.isNull()) {
        return;
    }
    const QImage* shown = &picture_.image;
    if (shown->size() != target) {
        if (scaled_.size() != target) {
            scaled_ = drawing_ ? drawing_->drawnAt(target, ratio)
                               : picture_.image.scaled(target, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation);
            // Without the ratio, an image 300 pixels wide on a 1.5 display would be drawn 300
            // units wide instead of 200.
            scaled_.setDevicePixelRatio(ratio);
        }
        shown = &scaled_;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), *shown);
}

} // namespace viewer
