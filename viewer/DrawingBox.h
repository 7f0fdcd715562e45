#pragma once

#include "host/picture/Picture.h"
#include "viewer/Drawing.h"

#include <QImage>
#include <QWidget>

namespace viewer {

// A box that is never shown yet can be drawn into: what is drawn goes into its drawing, in the
// box's font and colours, and into its drawn image, as large as the box. It measures texts in its
// font, in pixels.
class DrawingBox final : public QWidget {
    Q_OBJECT
  public:
    explicit DrawingBox(QWidget* parent);

    float boxWidth() const { return width_; }
    float boxHeight() const { return height_; }
    void setBoxWidth(float width);
    void setBoxHeight(float height);

    float textWidth(const QString& text) const;
    float textHeight(const QString& text) const;

    // Draws `text` as one line at the drawing position (the top-left corner while nothing has
    // been drawn) and moves the position to the start of the next line.
    void print(const QString& text);

    // What has been drawn, to be drawn again at any size.
    const Drawing& drawing() const { return drawing_; }
    // The drawn image as a picture whose natural size is the box's size.
    host::Picture drawnPicture() const;
    // The lines drawn so far, as words for what the drawn image shows.
    const QString& drawnText() const { return drawnText_; }

  private:
    void redraw();

    Drawing drawing_;
    QImage drawn_;
    QString drawnText_;
    float width_;
    float height_;
    qreal currentY_ = 0;
};

} // namespace viewer
