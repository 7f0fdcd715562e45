#pragma once

#include "host/colour/ColourProfile.h"
#include "viewer/MinimiseTracker.h"

#include <QSize>
#include <QWidget>

#include <optional>

namespace viewer {

// What the host does for a window: a borderless top-level window that raises its load event
// once before it is shown, is shown maximised on the primary monitor with the focus on its first
// tab stop, and raises its resize event at every change of its size or state, minimising
// included, and only then.
class FormWindow : public QWidget {
    Q_OBJECT
  public:
    // The window's state as the host codes it. Minimised only while the resize event of a
    // minimise runs: the window is then asked back at once, and counts as maximised from then on.
    enum class State { Normal = 0, Minimized = 1, Maximized = 2 };
    State WindowState() const;
    // Asks for the minimised window back, maximised; the resize event this raises runs before
    // the call returns.
    void setWindowStateMaximized();

    // Raises the load event, then shows the window maximised on the primary monitor.
    void start();

    // The profile of the display that shows the window, read anew at every layout: pictures are
    // shown in its colours.
    const host::ColourProfile& displayProfile() const { return displayProfile_; }

  protected:
    FormWindow();

    virtual void raiseLoad() = 0;
    virtual void raiseResize() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Answers what the window manager has done, at each of its notifications (a change of state
    // or size, the window shown or hidden).
    void followWindowManager();
    // Whether the window is minimised now: as the X server has it, or Qt where there is no X.
    bool minimisedNow() const;
    void answerMinimise();
    // The request to show the window again, maximised.
    void askForTheWindow();
    void raiseResizeIfChanged();

    bool shown_ = false;
    MinimiseTracker minimises_;
    // The resize event of a minimise is running.
    bool answeringMinimise_ = false;
    // The window is being asked back: what Qt reports meanwhile is the program's own request.
    bool askingForTheWindow_ = false;
    // The size and state of the window when the resize event was last raised.
    struct Shape {
        QSize size;
        State state;
        bool operator==(const Shape&) const = default;
    };
    std::optional<Shape> lastResize_;
    host::ColourProfile displayProfile_ = host::ColourProfile::srgb();
};

} // namespace viewer
