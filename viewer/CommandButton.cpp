#include "viewer/CommandButton.h"

#include <QKeyEvent>
#include <QShortcut>

namespace viewer {

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

void CommandButton::makeCancelButton() {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window());
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QPushButton::click);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    // Outside a dialog a Qt button ignores Return; here it presses the button, as users expect.
    // The keypad's Enter comes with the keypad modifier.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace viewer
