#pragma once

#include <QFrame>

namespace viewer {

// Pixels between a label's border and its text, left and right.
inline constexpr int LabelPadding = 2;

// Gives a label its single-line border and a background of its own, so it stays readable where
// it lies over the picture. Labels never take the focus. The room between border and text is
// the labels' own to keep (LabelPadding): QFrame draws its border around its contents margins,
// so wider margins would push the border's top and bottom lines out of the label.
inline void frameAsLabel(QFrame& label) {
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLineWidth(1);
    label.setAutoFillBackground(true);
    label.setFocusPolicy(Qt::NoFocus);
}

} // namespace viewer
