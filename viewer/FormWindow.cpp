#include "viewer/FormWindow.h"

#include "host/x11/DisplayProfile.h"
#include "host/x11/MinimisedState.h"
#include "host/x11/TaskbarHints.h"
#include "viewer/FormBuilder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace viewer {

FormWindow::FormWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

void FormWindow::start() {
    raiseLoad();
    // The focus goes to the first control in tab order that can take it.
    if (const std::vector<QWidget*> stops = tabStops(*this); !stops.empty()) {
        stops.front()->setFocus();
    }
    // The window opens on the primary monitor, as a maximised window should: its normal
    // placement is kept relative to that monitor's corner, since the window manager maximises a
    // window on the monitor that its placement lies on.
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary != nullptr) {
        setScreen(primary);
        move(pos() + primary->geometry().topLeft());
    }
    // The platform window exists from here on, unmapped until the window is shown.
    winId();
    host::keepOffTaskbarAndPager(*this);
    // The first layout waits until the window is on the screen: by then the window manager has
    // given it its maximised size, so no picture is laid out and decoded at the normal size first.
    windowHandle()->installEventFilter(this);
    setWindowState(Qt::WindowMaximized);
    show();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        if (!shown_ && windowHandle()->isExposed()) {
            shown_ = true;
            // A window manager need not focus a new window that is kept off the task bar
            // (openbox does not), so ask for the focus: the keys must work from the start,
            // without a click.
            activateWindow();
        }
        followWindowManager();
    }
    return QWidget::eventFilter(watched, event);
}

FormWindow::State FormWindow::WindowState() const {
    if (answeringMinimise_) {
        return State::Minimized;
    }
    return (windowState() & Qt::WindowMaximized) ? State::Maximized : State::Normal;
}

void FormWindow::setWindowStateMaximized() {
    answeringMinimise_ = false;
    askForTheWindow();
    raiseResizeIfChanged();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    followWindowManager();
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        followWindowManager();
    }
}

void FormWindow::followWindowManager() {
    if (!shown_ || askingForTheWindow_ || answeringMinimise_) {
        return;
    }
    switch (minimises_.observe(minimisedNow(), windowHandle()->isExposed())) {
    case MinimiseTracker::Answer::Minimised:
        answerMinimise();
        return;
    case MinimiseTracker::Answer::AskAgain:
        askForTheWindow();
        return;
    case MinimiseTracker::Answer::Back:
        // Back from a minimise the user is still working with the window, but several window
        // managers (metacity, marco, kwin) give it the keyboard focus only when it asks, now
        // that it is mapped again; Qt's request carries the time of the latest event.
        raise();
        activateWindow();
        break;
    case MinimiseTracker::Answer::None:
        break;
    }
    if (!minimises_.restoring()) {
        raiseResizeIfChanged();
    }
}

bool FormWindow::minimisedNow() const {
    return host::minimisedOnServer(*this).value_or((windowState() & Qt::WindowMinimized) != 0);
}

void FormWindow::answerMinimise() {
    answeringMinimise_ = true;
    lastResize_ = Shape{size(), State::Minimized};
    raiseResize();
    answeringMinimise_ = false;
}

void FormWindow::askForTheWindow() {
    askingForTheWindow_ = true;
    const Qt::WindowStates states = windowState();
    if (!(states & Qt::WindowMinimized)) {
        // Qt missed the minimise, so it would not map the window back itself.
        host::askForMinimisedWindowBack(*this);
    }
    setWindowState((states & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
    askingForTheWindow_ = false;
}

void FormWindow::raiseResizeIfChanged() {
    const Shape now{size(), WindowState()};
    if (lastResize_ == now) {
        return;
    }
    lastResize_ = now;
    if (const QScreen* shownOn = screen(); shownOn != nullptr) {
        displayProfile_ = host::displayProfileFor(*shownOn);
    }
    raiseResize();
}

} // namespace viewer
