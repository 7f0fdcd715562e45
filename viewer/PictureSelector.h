#pragma once

#include "viewer/HeldKeys.h"
#include "viewer/KeyRepeatBatch.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QStyle>

namespace viewer {

// The vertical scroll bar that selects the picture. It tells a change of its value apart from a
// movement of the thumb under the mouse:
// - changed(): every new value that does not come from dragging the thumb, whether the user
//   made it (arrows, track, keys, wheel) or code assigned it; raised before the assignment
//   returns. Assigning the value it already holds raises nothing.
// - scrolled(): each movement of the dragged thumb; the value already holds the new position.
class PictureSelector final : public QScrollBar {
    Q_OBJECT
  public:
    explicit PictureSelector(QWidget* parent);

  signals:
    void changed();
    void scrolled();

  protected:
    // One notch of the wheel moves one step, whatever the desktop's wheel setting.
    void wheelEvent(QWheelEvent* event) override;
    // The auto-repeats of a held key that wait behind a display move the picture once; separate
    // presses each move it. Right and Left step as Down and Up do.
    void keyPressEvent(QKeyEvent* event) override;
    // Which keys are held down, to tell their repeats from separate presses.
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Any button that moves the value moves it one step on the track; only the left drags.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The keys with which the scroll bar moves its value.
    static bool stepsByKey(int key);
    // Moves the value for one of those keys.
    void stepByKey(QKeyEvent* event);
    // The part of the scroll bar (arrow, track, thumb) at `point`.
    QStyle::SubControl partAt(QPoint point) const;

    // A middle press off the thumb is being handled as a left press.
    bool middleActsAsLeft_ = false;
    int wheelRemainder_ = 0;
    HeldKeys heldKeys_;
    KeyRepeatBatch repeatBatch_;
    QElapsedTimer clock_;
};

} // namespace viewer
