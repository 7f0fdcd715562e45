#pragma once

#include <QPushButton>

namespace viewer {

// A push button that a click, Space or Return while it has the focus all press. As the window's
// cancel button, Esc presses it too, whichever control has the focus.
class CommandButton final : public QPushButton {
    Q_OBJECT
  public:
    explicit CommandButton(QWidget* parent);

    void makeCancelButton();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace viewer
