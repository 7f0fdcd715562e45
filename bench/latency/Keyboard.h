#pragma once

#include "bench/latency/Clock.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace paintmeter {

// Key events sent through the XTEST extension, as a keyboard would send them, to whichever
// window has the focus.
class Keyboard {
  public:
    explicit Keyboard(Display* display);

    // The key that types `keysymName` (such as "Down" or "n") without a modifier; none when no
    // key of the current keymap does.
    std::optional<KeyCode> unshiftedKey(const std::string& keysymName) const;

    // Whether the server auto-repeats `key` while it is held.
    bool autoRepeats(KeyCode key) const;

    // Gives `window` the input focus unless it has it already.
    void focus(Window window);

    // Each returns the time just before the events were sent.
    Clock::time_point tap(KeyCode key); // press and release at once
    Clock::time_point press(KeyCode key);
    Clock::time_point release(KeyCode key);

  private:
    Display* display_;
};

// The server's auto-repeat turned on at `delayMs` before the first repeat and `perSecond`
// repeats after it, for as long as this object lives; the former setting comes back after.
// The server repeats a key that XTEST holds down just as one held on a real keyboard, with a
// release and a press of the same time for each repeat; a second XTEST press of a key already
// down is dropped, so the repeats cannot be sent by hand.
class AutoRepeat {
  public:
    AutoRepeat(Display* display, int delayMs, int perSecond);
    ~AutoRepeat();
    AutoRepeat(const AutoRepeat&) = delete;
    AutoRepeat& operator=(const AutoRepeat&) = delete;

  private:
    Display* display_;
    bool wasOn_ = false;
    unsigned int oldDelay_ = 0;
    unsigned int oldInterval_ = 0;
};

} // namespace paintmeter
