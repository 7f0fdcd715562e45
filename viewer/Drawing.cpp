#include "viewer/Drawing.h"

#include <QPainter>

namespace viewer {

QImage Drawing::drawnAt(QSize deviceSize, qreal ratio) const {
    QImage image(deviceSize, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.fill(background);
    if (!size.isEmpty()) {
        // Laid out in the box's pixels, the text is drawn at the scale shown, not enlarged.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(deviceSize.width() / size.width(), deviceSize.height() / size.height());
        for (const Line& line : lines) {
            painter.setFont(line.font);
            painter.setPen(line.ink);
            painter.drawText(line.origin, line.text);
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace viewer
