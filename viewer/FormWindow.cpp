#include "viewer/FormWindow.h"

#include "host/x11/DisplayProfile.h"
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
    const bool exposed =
        watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed();
    if (exposed && !shown_) {
        shown_ = true;
        // A window manager need not focus a new window that is kept off the task bar (openbox
        // does not), so ask for the focus: the keys must work from the start, without a click.
        activateWindow();
        raiseResizeIfChanged();
    } else if (exposed && returningFromMinimise_ && WindowState() != State::Minimized) {
        returningFromMinimise_ = false;
        // Back from a minimise the user is still working with the window, but several window
        // managers (metacity, marco, kwin) give it the keyboard focus only when it asks, now
        // that it is mapped again; Qt's request carries the time of the latest event.
        raise();
        activateWindow();
    }
    return QWidget::eventFilter(watched, event);
}

FormWindow::State FormWindow::WindowState() const {
    const Qt::WindowStates states = windowState();
    if (states & Qt::WindowMinimized) {
        return State::Minimized;
    }
    if (states & Qt::WindowMaximized) {
        return State::Maximized;
    }
    return State::Normal;
}

void FormWindow::setWindowStateMaximized() {
    // Qt tells the window of its new state at once, which raises the resize event before this
    // returns.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                   Qt::WindowMaximized);
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    raiseResizeIfChanged();
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        raiseResizeIfChanged();
    }
}

void FormWindow::raiseResizeIfChanged() {
    if (!shown_) {
        return;
    }
    const Shape now{size(), WindowState()};
    if (lastResize_ == now) {
        return;
    }
    if (now.state == State::Minimized && returningFromMinimise_) {
        // Some window managers (fluxbox, kwin) rewrite the window's state several times around
        // a minimise: a report that comes before the window is back is the same minimise, which
        // has already advanced the picture. Only the request to come back is repeated.
        setWindowStateMaximized();
        return;
    }
    lastResize_ = now;
    if (now.state == State::Minimized) {
        returningFromMinimise_ = true;
    } else if (const QScreen* shownOn = screen(); shownOn != nullptr) {
        displayProfile_ = host::displayProfileFor(*shownOn);
    }
    raiseResize();
}

} // namespace viewer
