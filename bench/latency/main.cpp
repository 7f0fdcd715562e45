// paint_meter: how long an X11 program takes to finish painting after its start, after a key
// press, and after a held key is let go.
//
//   paint_meter [--settle MS] [--gap MS] [--timeout MS] -- PROGRAM [ARGS...]
//
// Waits for the screen to be quiet for --gap, forks and executes PROGRAM, and measures from just
// before the fork to the last damage of its first paint (the response ends after --settle of
// quiet; a response that never goes quiet within --timeout is an error). Then it reads
// commands, one a line, from standard input (see Session.cpp): "keys KEYSYM COUNT ...",
// "hold KEYSYM MS ..." and "quit"; the end of the input quits too. Paints are seen as damage to
// the root window, keys are sent through XTEST. Answers go to standard output, one fact a line:
//
//   pid 12345
//   startup latency_ms 369.1 first_ms 120.4 events 3 pixels 2073600
//   window 0x600001
//   press 1 latency_ms 41.7 first_ms 30.2 events 2 pixels 2076000
//   late press 1 after_ms 720.0 events 1
//   hold latency_ms 1760.3 events_after 9 pixels_after 18662400 events_during 6
//   exited code 0
//   done
//
// Meant for a private X server without a compositing manager (Xvfb and a plain window
// manager): every drawing request of every client counts. The program ends with the meter.
// Exit status: 0, 1 when the program did not start and paint, 2 usage, 3 no usable X display.
#include "bench/latency/Session.h"

#include <X11/Xlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char* usage =
    "usage: paint_meter [--settle MS] [--gap MS] [--timeout MS] -- PROGRAM [ARGS...]\n";

// Xlib ends the process on an error by default; a window that has gone must only fail one call.
int reportXError(Display*, XErrorEvent* event) {
    std::fprintf(stderr, "paint_meter: X error %d on request %d\n", event->error_code,
                 event->request_code);
    return 0;
}

bool parse(int argc, char** argv, paintmeter::StartSettings& settings) {
    int i = 1;
    for (; i < argc && std::string(argv[i]) != "--"; i += 2) {
        const std::string name = argv[i];
        const int value = i + 1 < argc ? paintmeter::positiveNumber(argv[i + 1]) : -1;
        if (value < 0) {
            return false;
        }
        if (name == "--settle") {
            settings.settleMs = value;
        } else if (name == "--gap") {
            settings.gapMs = value;
        } else if (name == "--timeout") {
            settings.timeoutMs = value;
        } else {
            return false;
        }
    }
    for (++i; i < argc; ++i) {
        settings.argv.emplace_back(argv[i]);
    }
    return !settings.argv.empty();
}

} // namespace

int main(int argc, char** argv) {
    // The meter ends with the driver that started it, and the program with the meter.
    const pid_t driver = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != driver) {
        return 1;
    }
    paintmeter::StartSettings settings;
    if (!parse(argc, argv, settings)) {
        std::fputs(usage, stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("paint_meter: cannot open the X display\n", stderr);
        return 3;
    }
    XSetErrorHandler(reportXError);
    int status = 0;
    try {
        paintmeter::Session session(display);
        status = session.startup(settings) ? 0 : 1;
        std::string line;
        while (status == 0 && std::getline(std::cin, line) &&
               session.run(paintmeter::Command(line))) {
        }
        session.finish();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "paint_meter: %s\n", error.what());
        status = 3;
    }
    XCloseDisplay(display);
    return status;
}
