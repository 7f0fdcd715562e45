/*
 * Turns the stream of X events into tallies of damage. Every wait ends up in one reader, which
 * stamps damage reports, hands other events to the search for the managed window and sleeps on the
 * connection in between. The managed window can therefore only become known while damage is being
 * collected. Reports are stamped when they are read, so one that lies queued between two calls
 * gets the time of the later call.
 */
#include "bench/latency/ScreenWatch.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace paintmeter {

namespace {

constexpr auto checkInterval = std::chrono::milliseconds(100);

int pollMilliseconds(Clock::duration left) {
    // Rounded up, since 0.4 ms cut to 0 would make poll return at once and the caller spin until
    // the deadline.
    return static_cast<int>(std::ceil(Milliseconds(left).count()));
}

} // namespace

void Paints::add(const DamageReport& damage) {
    // Tested before the count goes up; while it is zero, both times are meaningless.
    if (events == 0) {
        first = damage.at;
    }
    ++events;
    pixels += damage.pixels;
    last = damage.at;
}

ScreenWatch::ScreenWatch(Display* display) : display_(display), root_(XDefaultRootWindow(display)) {
    int errorBase = 0;
    if (!XDamageQueryExtension(display_, &damageEventBase_, &errorBase)) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    int major = 1;
    int minor = 1;
    XDamageQueryVersion(display_, &major, &minor);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    // Raw rectangles are reported one by one without the damage having to be subtracted after
    // each.
    damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
    XSync(display_, False);
}

ScreenWatch::~ScreenWatch() {
    XDamageDestroy(display_, damage_);
    XSync(display_, False);
}

Paints ScreenWatch::collectUntil(Clock::time_point until) {
    Paints paints;
    while (const std::optional<DamageReport> damage = nextDamage(until)) {
        paints.add(*damage);
    }
    return paints;
}

Paints ScreenWatch::collectUntilQuiet(Clock::time_point quietFrom, Clock::duration settle,
                                      Clock::time_point bound, const std::function<bool()>& busy) {
    Paints paints;
    settleInto(paints, quietFrom, settle, bound, busy);
    return paints;
}

Paints ScreenWatch::awaitResponse(Clock::time_point trigger, Clock::duration settle,
                                  Clock::duration timeout, const std::function<bool()>& giveUp) {
    Paints paints;
    if (const std::optional<DamageReport> first = firstDamage(trigger + timeout, giveUp)) {
        paints.add(*first);
        // The limit starts anew at the first report: with a timeout of 10 s and a first paint
        // after 9 s, settling may last until 19 s.
        settleInto(paints, first->at, settle, first->at + timeout, {});
    }
    return paints;
}

void ScreenWatch::settleInto(Paints& paints, Clock::time_point quietFrom, Clock::duration settle,
                             Clock::time_point bound, const std::function<bool()>& busy) {
    Clock::time_point quietUntil = quietFrom + settle;
    while (true) {
        const std::optional<DamageReport> damage = nextDamage(std::min(quietUntil, bound));
        if (damage) {
            paints.add(*damage);
            // Each report pushes the end back: with a settle time of 600 ms, damage at 200 ms
            // moves it to 800 ms.
            quietUntil = std::max(quietUntil, damage->at + settle);
            continue;
        }
        const Clock::time_point now = Clock::now();
        // Nothing came, yet the quiet period is not over, so the wait was cut short by the bound,
        // as with a quiet end at 800 ms and a bound at 700 ms.
        if (now < quietUntil) {
            paints.quiet = false;
            return;
        }
        if (!busy || !busy()) {
            paints.quiet = true;
            return;
        }
        // A busy program gets a whole new quiet stretch, still limited by the bound.
        quietUntil = now + settle;
    }
}

std::optional<DamageReport> ScreenWatch::firstDamage(Clock::time_point deadline,
                                                     const std::function<bool()>& giveUp) {
    while (Clock::now() < deadline) {
        // Waits in short slices so that giving up is noticed early; damage is looked for before
        // each such check.
        if (std::optional<DamageReport> damage =
                nextDamage(std::min(deadline, Clock::now() + checkInterval))) {
            return damage;
        }
        if (giveUp()) {
            break;
        }
    }
    return std::nullopt;
}

std::optional<DamageReport> ScreenWatch::nextDamage(Clock::time_point until) {
    while (true) {
        // Xlib's own queue is emptied before polling, because events already read from the socket
        // would not wake poll. The deadline is checked only afterwards, so queued reports are
        // returned even when it has passed.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            const Clock::time_point at = Clock::now();
            if (event.type == damageEventBase_ + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                return DamageReport{at,
                                    static_cast<long long>(notify.area.width) * notify.area.height};
            }
            noteStructure(event);
        }
        const Clock::duration left = until - Clock::now();
        if (left <= Clock::duration::zero()) {
            return std::nullopt;
        }
        pollfd connection{XConnectionNumber(display_), POLLIN, 0};
        // The result is not needed: after data, a timeout or a signal the loop looks at the queue
        // and the clock again.
        poll(&connection, 1, pollMilliseconds(left));
    }
}

void ScreenWatch::noteStructure(const XEvent& event) {
    if (managed_ != None) {
        return;
    }
    // A window manager reparents a client's window into its frame when the client maps it.
    if (event.type == ReparentNotify && event.xreparent.parent != root_) {
        managed_ = event.xreparent.window;
    } else if (event.type == MapNotify && event.xmap.override_redirect &&
               event.xmap.event == root_) {
        // Window managers leave override-redirect windows unparented, so the mapping itself has to
        // serve as the sign.
        managed_ = event.xmap.window;
    }
}

} // namespace paintmeter
