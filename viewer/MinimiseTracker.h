#pragma once

namespace viewer {

// Follows the window through minimises from what the window is at each of the window manager's
// notifications, read when the notification is handled: a minimise is answered once, and the
// window is asked back until it is seen back on the screen.
//
// Notifications come late: by the time one is handled, the window manager may have acted again.
// So a notification seen while the window is minimised means only that it is minimised now.
// Until the window has been seen back, such a notification may belong to the minimise already
// answered, or to a new one that followed the restore too closely to be seen apart from it
// (several requests that come as one): either way the window is asked back once more, and no
// further picture is advanced. Only a window seen back on the screen is taken for restored.
class MinimiseTracker {
  public:
    enum class Answer {
        None,      // nothing to do about minimising
        Minimised, // a new minimise: answer it (advance a picture, ask the window back)
        AskAgain,  // still or again minimised before the window was seen back: ask once more
        Back,      // the window is back on the screen after a minimise: it takes the focus
    };

    // One notification: whether the window is minimised, and whether it is on the screen.
    Answer observe(bool minimised, bool onScreen);

    // A minimise has been answered and the window is not yet seen back.
    bool restoring() const { return restoring_; }

  private:
    bool restoring_ = false;
};

} // namespace viewer
