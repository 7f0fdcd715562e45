#pragma once

#include "viewer/KeyRepeatBatch.h"

#include <QElapsedTimer>
#include <QScrollBar>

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
    // The auto-repeats of a held key that wait behind a display move the picture once.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The keys with which the scroll bar moves its value.
    static bool stepsByKey(int key);

    int wheelRemainder_ = 0;
    KeyRepeatBatch heldKey_;
    QElapsedTimer clock_;
};

} // namespace viewer
