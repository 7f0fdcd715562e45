#include "viewer/PictureSelector.h"

#include <QKeyEvent>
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
    clock_.start();
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (isSliderDown()) {
            emit scrolled();
        } else {
            emit changed();
        }
    });
}

bool PictureSelector::stepsByKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void PictureSelector::keyPressEvent(QKeyEvent* event) {
    if (!stepsByKey(event->key())) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    if (!heldKey_.counts(event->isAutoRepeat(), event->timestamp(), clock_.elapsed())) {
        event->accept();
        return;
    }
    // The step and the display of the picture it selects run before this returns.
    QScrollBar::keyPressEvent(event);
    heldKey_.handled(clock_.elapsed());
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
