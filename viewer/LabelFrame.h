#pragma once

#include <QFrame>

namespace viewer {

// Gives a label its single-line border, the room between the border and its text, and a
// background of its own, so it stays readable where it lies over the picture. Labels never
// take the focus.
inline void frameAsLabel(QFrame& label) {
    constexpr int padding = 2; // pixels between the border and the text, left and right
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLineWidth(1);
    label.setContentsMargins(padding, 0, padding, 0);
    label.setAutoFillBackground(true);
    label.setFocusPolicy(Qt::NoFocus);
}

} // namespace viewer
