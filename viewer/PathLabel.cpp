#include "viewer/PathLabel.h"

#include "viewer/LabelFrame.h"

#include <QPainter>

namespace viewer {

PathLabel::PathLabel(QWidget* parent) : QFrame(parent) {
    frameAsLabel(*this);
}

void PathLabel::setCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    update();
}

void PathLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(caption_, Qt::ElideLeft, area.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace viewer
