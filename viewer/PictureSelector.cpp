#include "viewer/PictureSelector.h"

#include "host/x11/DetectableAutoRepeat.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace viewer {

namespace {

constexpr int kNotch = 120; // angle delta of one wheel notch, in eighths of a degree

// The application's style, except that no press on the track jumps the thumb to the pointer:
// styles let the middle button (and some the left one, or Shift with it) do that, and a track
// press here moves one picture. With the middle button no longer jumping, Qt's scroll bar
// ignores it, so a middle press on the thumb drags nothing.
class TrackStepStyle final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ScrollBar_MiddleClickAbsolutePosition ||
            hint == SH_ScrollBar_LeftClickAbsolutePosition) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Hands a mouse event to Qt's `handler` with the left button in place of the middle one.
template <typename Handler>
void passAsLeft(QMouseEvent* event, const Handler& handler) {
    const Qt::MouseButton button =
        event->button() == Qt::MiddleButton ? Qt::LeftButton : event->button();
    const Qt::MouseButtons buttons = event->buttons().testFlag(Qt::MiddleButton)
                                         ? Qt::MouseButtons(Qt::LeftButton)
                                         : Qt::MouseButtons();
    QMouseEvent left(event->type(), event->position(), event->scenePosition(),
                     event->globalPosition(), button, buttons, event->modifiers(),
                     event->pointingDevice());
    handler(&left);
    event->setAccepted(left.isAccepted());
}

} // namespace

PictureSelector::PictureSelector(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), heldKeys_(host::reportHeldKeysWithoutReleases()) {
    setFocusPolicy(Qt::StrongFocus);
    setTracking(true);
    // Qt's context menu of a scroll bar only repeats what the keys and the track do, and it is
    // in English.
    setContextMenuPolicy(Qt::PreventContextMenu);
    auto* trackStepStyle = new TrackStepStyle(style()->name());
    trackStepStyle->setParent(this);
    setStyle(trackStepStyle);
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
    const bool repeat = heldKeys_.pressIsRepeat(event->key(), event->isAutoRepeat());
    if (!repeatBatch_.counts(repeat, event->timestamp(), clock_.elapsed())) {
        event->accept();
        return;
    }
    // The step and the display of the picture it selects run before this returns.
    stepByKey(event);
    repeatBatch_.handled(clock_.elapsed());
}

void PictureSelector::keyReleaseEvent(QKeyEvent* event) {
    heldKeys_.released(event->key());
    QScrollBar::keyReleaseEvent(event);
}

void PictureSelector::focusOutEvent(QFocusEvent* event) {
    heldKeys_.forgetAll();
    QScrollBar::focusOutEvent(event);
}

void PictureSelector::stepByKey(QKeyEvent* event) {
    // Qt's vertical scroll bar takes Left for forward and Right for back; here they step as
    // Up and Down do.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        QKeyEvent vertical(event->type(), event->key() == Qt::Key_Left ? Qt::Key_Up : Qt::Key_Down,
                           event->modifiers(), event->text(), event->isAutoRepeat(),
                           static_cast<quint16>(event->count()));
        QScrollBar::keyPressEvent(&vertical);
        event->setAccepted(vertical.isAccepted());
        return;
    }
    QScrollBar::keyPressEvent(event);
}

void PictureSelector::mousePressEvent(QMouseEvent* event) {
    // A middle press anywhere but on the thumb does what a left press there does, until the
    // middle button is let go: on the track, a step towards it, repeated while held; on an
    // arrow, a step.
    middleActsAsLeft_ = event->button() == Qt::MiddleButton &&
                        event->buttons() == Qt::MiddleButton &&
                        partAt(event->position().toPoint()) != QStyle::SC_ScrollBarSlider;
    if (middleActsAsLeft_) {
        passAsLeft(event, [this](QMouseEvent* left) { QScrollBar::mousePressEvent(left); });
        return;
    }
    QScrollBar::mousePressEvent(event);
}

void PictureSelector::mouseMoveEvent(QMouseEvent* event) {
    if (middleActsAsLeft_) {
        passAsLeft(event, [this](QMouseEvent* left) { QScrollBar::mouseMoveEvent(left); });
        return;
    }
    QScrollBar::mouseMoveEvent(event);
}

void PictureSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (middleActsAsLeft_ && event->button() == Qt::MiddleButton) {
        middleActsAsLeft_ = false;
        passAsLeft(event, [this](QMouseEvent* left) { QScrollBar::mouseReleaseEvent(left); });
        return;
    }
    QScrollBar::mouseReleaseEvent(event);
}

QStyle::SubControl PictureSelector::partAt(QPoint point) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point, this);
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
