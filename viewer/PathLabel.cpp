#include "viewer/PathLabel.h"

#include <QPainter>

namespace viewer {

namespace {

constexpr int kPadding = 2; // pixels between the border and the text, left and right

} // namespace

PathLabel::PathLabel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setContentsMargins(kPadding, 0, kPadding, 0);
    setFocusPolicy(Qt::NoFocus);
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
