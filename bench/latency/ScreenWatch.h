#pragma once

#include "bench/latency/Clock.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <functional>
#include <optional>

namespace paintmeter {

// One damage report: a rectangle of the screen that a drawing request changed.
struct DamageReport {
    Clock::time_point at; // when the meter read the report
    long long pixels = 0;
};

// The damage reports of a stretch of time.
struct Paints {
    int events = 0;
    long long pixels = 0; // summed area of the rectangles; overlaps count twice
    Clock::time_point first;
    Clock::time_point last;
    bool quiet = true; // the stretch ended with the quiet period asked for, not with a time limit

    void add(const DamageReport& damage);
};

// Every paint on the screen, seen as damage to the root window, and the first top-level window
// that the window manager takes on. On a server without a compositing manager all windows draw
// into the one screen pixmap, so damage of the root with raw rectangles reports every drawing
// request of every client, in the order the server ran them.
class ScreenWatch {
  public:
    explicit ScreenWatch(Display* display);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // Every damage report until `until`.
    Paints collectUntil(Clock::time_point until);

    // Damage reports until none has come for `settle`, counted from `quietFrom` or from the last
    // report, whichever is later; at most until `bound` (then the result is not quiet). When
    // `busy`, asked at the end of each quiet stretch, says the program worked meanwhile, the
    // wait goes on: it may still paint what it was working on.
    Paints collectUntilQuiet(Clock::time_point quietFrom, Clock::duration settle,
                             Clock::time_point bound, const std::function<bool()>& busy = {});

    // The response to a trigger: the first damage report after it opens it (waited for until
    // `timeout` has passed, or until `giveUp()`, asked every tenth of a second, says to stop),
    // and it ends once none has come for `settle`. No events: nothing was painted in time.
    Paints awaitResponse(Clock::time_point trigger, Clock::duration settle, Clock::duration timeout,
                         const std::function<bool()>& giveUp);

    // The client window of the first top-level window the window manager reparented (or of the
    // first override-redirect window mapped) since this watch began; None while there is none.
    Window managedWindow() const { return managed_; }

  private:
    std::optional<DamageReport> firstDamage(Clock::time_point deadline,
                                            const std::function<bool()>& giveUp);
    void settleInto(Paints& paints, Clock::time_point quietFrom, Clock::duration settle,
                    Clock::time_point bound, const std::function<bool()>& busy);
    // The next damage report that arrives before `until`; other events are noted on the way.
    std::optional<DamageReport> nextDamage(Clock::time_point until);
    void noteStructure(const XEvent& event);

    Display* display_;
    Window root_;
    int damageEventBase_ = 0;
    Damage damage_ = 0;
    Window managed_ = None;
};

} // namespace paintmeter
