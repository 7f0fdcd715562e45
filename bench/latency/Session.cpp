#include "bench/latency/Session.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace paintmeter {

namespace {

// A program that used less processor time than this share of a quiet stretch counts as idle.
constexpr int idleShare = 10;

// One line of the answer, written at once: the driver reads it while the meter waits.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

void sayPaints(const std::string& what, Clock::time_point trigger, const Paints& paints) {
    say("%s latency_ms %.1f first_ms %.1f events %d pixels %lld", what.c_str(),
        millisecondsBetween(trigger, paints.last), millisecondsBetween(trigger, paints.first),
        paints.events, paints.pixels);
}

} // namespace

Session::Session(Display* display) : display_(display), screen_(display), keyboard_(display) {}

bool Session::startup(const StartSettings& settings) {
    const bool started = launch(settings);
    say("done");
    return started;
}

bool Session::launch(const StartSettings& settings) {
    // The report of the whole screen that comes when the damage object is made ends here too.
    if (!awaitQuiet(settings.gapMs, settings.timeoutMs)) {
        say("startup error screen_never_quiet");
        return false;
    }
    const Clock::time_point trigger = Clock::now();
    try {
        program_ = std::make_unique<Program>(settings.argv);
    } catch (const std::runtime_error& error) {
        say("startup error cannot_run %s", error.what());
        return false;
    }
    say("pid %d", static_cast<int>(program_->pid()));
    lastTrigger_ = "startup";
    lastTriggerAt_ = trigger;
    const Paints paints = screen_.awaitResponse(trigger, milliseconds(settings.settleMs),
                                                milliseconds(settings.timeoutMs),
                                                [this] { return !program_->running(); });
    if (paints.events == 0) {
        say(program_->running() ? "startup error no_damage" : "startup error program_ended");
    } else if (!paints.quiet) {
        say("startup error never_quiet");
    } else {
        sayPaints("startup", trigger, paints);
    }
    if (const Window window = screen_.managedWindow(); window != None) {
        say("window 0x%lx", window);
    }
    return programRunning() && paints.events > 0 && paints.quiet;
}

bool Session::run(const Command& command) {
    if (command.verb() == "quit") {
        return false;
    }
    if (command.verb() == "keys") {
        keys(command);
    } else if (command.verb() == "hold") {
        hold(command);
    } else {
        say("error unknown_command %s", command.verb().c_str());
    }
    programRunning();
    say("done");
    return true;
}

void Session::finish() {
    if (program_) {
        program_->end();
        programRunning();
    }
    say("done");
}

// keys KEYSYM COUNT [settle=MS] [gap=MS] [timeout=MS]: COUNT taps (press and release at once),
// each after a quiet gap; each press's latency is the time to the last damage of its response.
void Session::keys(const Command& command) {
    const std::string problem = command.problem({"settle", "gap", "timeout"});
    const int count = command.words().size() == 2 ? positiveNumber(command.words()[1]) : -1;
    if (!problem.empty() || count < 0) {
        say("error usage keys KEYSYM COUNT [settle=MS] [gap=MS] [timeout=MS] %s", problem.c_str());
        return;
    }
    const std::optional<KeyCode> key = keyboard_.unshiftedKey(command.words()[0]);
    if (!key) {
        say("error no_unshifted_key %s", command.words()[0].c_str());
        return;
    }
    const int settle = command.option("settle", 600);
    const int gap = command.option("gap", 500);
    const int timeout = command.option("timeout", 10000);
    keyboard_.focus(screen_.managedWindow());
    for (int press = 1; press <= count && programRunning(); ++press) {
        if (!awaitQuiet(gap, timeout)) {
            say("error screen_never_quiet before_press %d", press);
            return;
        }
        const Clock::time_point trigger = keyboard_.tap(*key);
        lastTrigger_ = "press " + std::to_string(press);
        lastTriggerAt_ = trigger;
        const Paints paints =
            screen_.awaitResponse(trigger, milliseconds(settle), milliseconds(timeout),
                                  [this] { return !program_->running(); });
        if (paints.events == 0) {
            say("press %d no_damage", press);
        } else if (!paints.quiet) {
            say("press %d never_quiet", press);
        } else {
            sayPaints(lastTrigger_, trigger, paints);
        }
    }
}

// hold KEYSYM MS [delay=MS] [rate=PER_S] [settle=MS] [gap=MS] [timeout=MS]: the key held down
// for MS with the server's auto-repeat at `delay` and `rate`, then released. The figure is the
// time from the release to the last damage before `settle` of quiet in which the program was
// idle as well; 0 when nothing was painted after the release.
void Session::hold(const Command& command) {
    const std::string problem = command.problem({"delay", "rate", "settle", "gap", "timeout"});
    const int holdMs = command.words().size() == 2 ? positiveNumber(command.words()[1]) : -1;
    if (!problem.empty() || holdMs < 0) {
        say("error usage hold KEYSYM MS [delay=MS] [rate=PER_S] [settle=MS] [gap=MS] "
            "[timeout=MS] %s",
            problem.c_str());
        return;
    }
    const std::optional<KeyCode> key = keyboard_.unshiftedKey(command.words()[0]);
    if (!key) {
        say("error no_unshifted_key %s", command.words()[0].c_str());
        return;
    }
    if (!keyboard_.autoRepeats(*key)) {
        say("error key_does_not_repeat %s", command.words()[0].c_str());
        return;
    }
    const int settle = command.option("settle", 2500);
    const int timeout = command.option("timeout", 30000);
    keyboard_.focus(screen_.managedWindow());
    if (!programRunning()) {
        return;
    }
    if (!awaitQuiet(command.option("gap", 500), timeout)) {
        say("error screen_never_quiet before_hold");
        return;
    }
    Paints during;
    Clock::time_point release;
    {
        const AutoRepeat repeat(display_, command.option("delay", 250), command.option("rate", 30));
        const Clock::time_point press = keyboard_.press(*key);
        during = screen_.collectUntil(press + milliseconds(holdMs));
        release = keyboard_.release(*key);
    }
    lastTrigger_ = "hold";
    lastTriggerAt_ = release;
    // A program still working off the presses may go without painting for longer than any
    // settle time; the response is over once it is quiet and idle too.
    Clock::duration workedUntil = program_->processorTime();
    const auto busy = [this, &workedUntil, settle] {
        const Clock::duration worked = program_->processorTime();
        const bool working = worked - workedUntil > milliseconds(settle) / idleShare;
        workedUntil = worked;
        return working;
    };
    const Paints after = screen_.collectUntilQuiet(release, milliseconds(settle),
                                                   release + milliseconds(timeout), busy);
    if (!after.quiet) {
        say("hold never_quiet");
        return;
    }
    say("hold latency_ms %.1f events_after %d pixels_after %lld events_during %d",
        after.events > 0 ? millisecondsBetween(release, after.last) : 0.0, after.events,
        after.pixels, during.events);
}

// Waits for `gapMs` without damage; damage seen meanwhile came after the last response was
// closed and is reported as late, not counted in it.
bool Session::awaitQuiet(int gapMs, int timeoutMs) {
    const Clock::time_point now = Clock::now();
    const Paints late =
        screen_.collectUntilQuiet(now, milliseconds(gapMs), now + milliseconds(timeoutMs));
    if (late.events > 0 && !lastTrigger_.empty()) {
        say("late %s after_ms %.1f events %d", lastTrigger_.c_str(),
            millisecondsBetween(lastTriggerAt_, late.last), late.events);
    }
    return late.quiet;
}

// Whether the program still runs; reports its end once.
bool Session::programRunning() {
    if (program_ && !program_->running() && !exitReported_) {
        say("exited %s", program_->exitDescription().c_str());
        exitReported_ = true;
    }
    return program_ && program_->running();
}

} // namespace paintmeter
