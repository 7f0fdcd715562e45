#pragma once

#include "bench/latency/Clock.h"
#include "bench/latency/Command.h"
#include "bench/latency/Keyboard.h"
#include "bench/latency/Program.h"
#include "bench/latency/ScreenWatch.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

namespace paintmeter {

// How the program is started and when its first paint counts as done.
struct StartSettings {
    int settleMs = 2500;
    int gapMs = 500;
    int timeoutMs = 30000;
    std::vector<std::string> argv;
};

// One measured program on one X display: its startup, then the commands read from the input.
// Every answer is printed as lines of "name value" pairs; the answers to the startup, to each
// command and to the end each end with "done".
class Session {
  public:
    explicit Session(Display* display);

    // Starts the program and measures its first paint; false when it is not running after.
    bool startup(const StartSettings& settings);

    // Runs one command; false once the session is over ("quit").
    bool run(const Command& command);

    // Ends the program and reports how it ended.
    void finish();

  private:
    bool launch(const StartSettings& settings);
    void keys(const Command& command);
    void hold(const Command& command);
    bool awaitQuiet(int gapMs, int timeoutMs);
    bool programRunning();
    void reportExit();

    Display* display_;
    ScreenWatch screen_;
    Keyboard keyboard_;
    std::unique_ptr<Program> program_;
    bool exitReported_ = false;
    // The last trigger, which damage after its response was closed is reported against.
    std::string lastTrigger_;
    Clock::time_point lastTriggerAt_;
};

} // namespace paintmeter
