#pragma once

#include <QFrame>

namespace viewer {

// Gives a label its single-line border and the room between the border and its text; labels
// never take the focus.
inline void frameAsLabel(QFrame& label) {
    constexpr int padding = 2; // pixels between the border and the text, left and right
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLineWidth(1);
    label.setContentsMargins(padding, 0, padding, 0);
    label.setFocusPolicy(Qt::NoFocus);
}

} // namespace viewer
