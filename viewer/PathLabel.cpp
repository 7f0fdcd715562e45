/*
 * Paints a one-line caption inside a frame, shortening it afresh at each paint, so the stored
 * caption stays whole and a resize needs no extra step.
 */
#include "viewer/PathLabel.h"

#include "viewer/LabelFrame.h"

#include <QAccessible>
#include <QPainter>

namespace viewer {

PathLabel::PathLabel(QWidget* parent) : QFrame(parent) {
    frameAsLabel(*this);
}

void PathLabel::setRightAligned(bool right) {
    rightAligned_ = right;
    update();
}

void PathLabel::setCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QRect PathLabel::textArea() const {
    // contentsRect already leaves out the frame: a label 200 wide with a 1-pixel border has 198
    // inside it and 194 for text.
    return contentsRect().adjusted(LabelPadding, 0, -LabelPadding, 0);
}

QString PathLabel::shownText() const {
    return fontMetrics().elidedText(caption_, rightAligned_ ? Qt::ElideLeft : Qt::ElideRight,
                                    textArea().width());
}

void PathLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = textArea();
    const QString shown = shownText();
    painter.setPen(palette().color(QPalette::WindowText));
    const Qt::Alignment alignment =
        (rightAligned_ ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    // TextSingleLine treats line breaks as spaces, so a caption containing one still stays on its
    // line.
    painter.drawText(area, static_cast<int>(alignment) | Qt::TextSingleLine, shown);
}

} // namespace viewer
