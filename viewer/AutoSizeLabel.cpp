#include "viewer/AutoSizeLabel.h"

namespace viewer {

namespace {

constexpr int kPadding = 2; // pixels between the border and the text, left and right

} // namespace

AutoSizeLabel::AutoSizeLabel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setIndent(0);
    setContentsMargins(kPadding, 0, kPadding, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFocusPolicy(Qt::NoFocus);
}

void AutoSizeLabel::setCaption(const QString& caption) {
    setText(caption);
    const QFontMetrics metrics = fontMetrics();
    resize(metrics.horizontalAdvance(caption) + 2 * (frameWidth() + kPadding),
           metrics.height() + 2 * frameWidth());
}

} // namespace viewer
