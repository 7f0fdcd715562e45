#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace viewer {

// What has been drawn into a drawing box, kept as what it is rather than as pixels: lines of text,
// each at its place in the font and colour it was drawn in, on the box's background. It is drawn
// anew at whatever size it is shown, so that its letters are sharp however far it is enlarged.
struct Drawing {
    struct Line {
        QPointF origin; // where the line's baseline begins, in the box's pixels
        QString text;
        QFont font;
        QColor ink;
    };

    QSizeF size; // the box's size in pixels
    QColor background;
    std::vector<Line> lines;

    // The drawing scaled from the box's size to exactly `deviceSize` device pixels, for a screen of
    // `ratio` device pixels per pixel.
    QImage drawnAt(QSize deviceSize, qreal ratio) const;
};

} // namespace viewer
