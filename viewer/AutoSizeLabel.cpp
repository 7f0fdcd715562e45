/*
 * Sets up a framed label and computes its size from its own font's metrics.
 */
#include "viewer/AutoSizeLabel.h"

#include "viewer/LabelFrame.h"

namespace viewer {

AutoSizeLabel::AutoSizeLabel(QWidget* parent) : QLabel(parent) {
    frameAsLabel(*this);
    setIndent(LabelPadding);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void AutoSizeLabel::setCaption(const QString& caption) {
    setText(caption);
    const QFontMetrics metrics = fontMetrics();
    const int border = 2 * frameWidth();
    // With an advance of 30 and a frame width of 1, the width is 32 plus twice LabelPadding.
    resize(metrics.horizontalAdvance(caption) + border + 2 * LabelPadding,
           metrics.height() + border);
}

} // namespace viewer
