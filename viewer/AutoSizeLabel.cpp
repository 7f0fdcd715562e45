#include "viewer/AutoSizeLabel.h"

#include "viewer/LabelFrame.h"

namespace viewer {

AutoSizeLabel::AutoSizeLabel(QWidget* parent) : QLabel(parent) {
    frameAsLabel(*this);
    setIndent(0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void AutoSizeLabel::setCaption(const QString& caption) {
    setText(caption);
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    const int border = 2 * frameWidth();
    resize(metrics.horizontalAdvance(caption) + border + margins.left() + margins.right(),
           metrics.height() + border + margins.top() + margins.bottom());
}

} // namespace viewer
