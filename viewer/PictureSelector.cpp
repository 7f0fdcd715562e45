#include "viewer/PictureSelector.h"

#include <QWheelEvent>

namespace viewer {

namespace {

constexpr int kNotch = 120; // angle delta of one wheel notch, in eighths of a degree

} // namespace

PictureSelector::PictureSelector(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setTracking(true);
    // Qt's context menu of a scroll bar only repeats what the keys and the track do, and it is
    // in English.
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (isSliderDown()) {
            emit scrolled();
        } else {
            emit changed();
        }
    });
}

void PictureSelector::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    wheelRemainder_ += delta.y() != 0 ? delta.y() : delta.x();
    // Wheel away from the user (positive) goes back, towards the user goes on.
    while (wheelRemainder_ >= kNotch) {
        wheelRemainder_ -= kNotch;
        triggerAction(SliderSingleStepSub);
    }
    while (wheelRemainder_ <= -kNotch) {
        wheelRemainder_ += kNotch;
        triggerAction(SliderSingleStepAdd);
    }
    event->accept();
}

} // namespace viewer
