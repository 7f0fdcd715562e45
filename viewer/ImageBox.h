#pragma once

#include "host/picture/Picture.h"
#include "viewer/Drawing.h"
#include "viewer/Fitting.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace viewer {

// Shows one picture. With stretching off, assigning a picture gives the box the picture's
// natural size; with stretching on, the box keeps the size it is given and draws the whole
// picture scaled to fill exactly that size. Width and height are single-precision values, read
// back exactly as set. The top-left corner never moves.
class ImageBox final : public QWidget, public SizedBox {
    Q_OBJECT
  public:
    explicit ImageBox(QWidget* parent);

    void setStretch(bool on) { stretch_ = on; }
    bool stretch() const { return stretch_; }

    // Shows `picture`; `description` says in words what it is, for assistive technology.
    void setPicture(host::Picture picture, const QString& description);
    // Shows `drawing` as a picture whose natural size is the drawing's, drawn anew at the size
    // shown rather than enlarged.
    void setDrawing(Drawing drawing, const QString& description);
    const QString& description() const { return description_; }

    float boxWidth() const override { return width_; }
    float boxHeight() const override { return height_; }
    void setBoxWidth(float width) override;
    void setBoxHeight(float height) override;

    // The size in device pixels at which a box of `size` draws its picture at `ratio` device
    // pixels per pixel.
    static QSize drawSize(QSizeF size, qreal ratio);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void takeSize();

    host::Picture picture_;
    // What the picture was drawn from, where it is a drawing.
    std::optional<Drawing> drawing_;
    QString description_;
    // The picture scaled to the box, made at most once per picture and size, never per paint.
    QImage scaled_;
    float width_ = 0;
    float height_ = 0;
    bool stretch_ = false;
};

} // namespace viewer
