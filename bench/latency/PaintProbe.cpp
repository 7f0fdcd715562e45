// paint_probe: a full-screen window that paints at scripted times, for the tests of paint_meter.
//
//   paint_probe [--startup MS] [--after MS,MS,...] [--work MS]
//
// Paints the whole window --startup ms after it is mapped (its background is None, so the map
// itself paints nothing). Then takes its key presses one by one, in the order they came: for
// each, it fills the window once at each of the --after offsets, counted from when it took the
// press, and only then takes the next one; a backlog of presses thus costs what it would cost
// a slow program. With --work instead, each press keeps the processor busy for that long, and
// the window is filled only once no press is waiting any more, as a program does that works
// off its input before it paints. The key "q" ends it with status 0.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Script {
    int startupMs = 0;
    std::vector<int> afterMs{0};
    int workMs = 0;
};

bool parse(int argc, char** argv, Script& script) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--startup") {
            script.startupMs = std::stoi(argv[i + 1]);
        } else if (name == "--work") {
            script.workMs = std::stoi(argv[i + 1]);
        } else if (name == "--after") {
            script.afterMs.clear();
            std::istringstream list(argv[i + 1]);
            for (std::string item; std::getline(list, item, ',');) {
                script.afterMs.push_back(std::stoi(item));
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

class Probe {
  public:
    explicit Probe(Display* display)
        : display_(display),
          width_(static_cast<unsigned int>(XDisplayWidth(display, XDefaultScreen(display)))),
          height_(static_cast<unsigned int>(XDisplayHeight(display, XDefaultScreen(display)))) {
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None;
        attributes.event_mask = KeyPressMask | StructureNotifyMask;
        window_ = XCreateWindow(display_, XDefaultRootWindow(display_), 0, 0, width_, height_, 0,
                                CopyFromParent, InputOutput, nullptr, CWBackPixmap | CWEventMask,
                                &attributes);
        XStoreName(display_, window_, "paint_probe");
        // Full-screen from the start, as the viewers are: no frame for the window manager to draw.
        Atom fullScreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<unsigned char*>(&fullScreen), 1);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
    }

    void mapAndAwait() {
        XMapWindow(display_, window_);
        XEvent event;
        do {
            XNextEvent(display_, &event);
        } while (event.type != MapNotify);
    }

    void paint() {
        colour_ = colour_ == 0x204060 ? 0x604020 : 0x204060;
        XSetForeground(display_, gc_, colour_);
        XFillRectangle(display_, window_, gc_, 0, 0, width_, height_);
        XSync(display_, False);
    }

    bool pressWaiting() {
        XEvent event;
        if (!XCheckTypedWindowEvent(display_, window_, KeyPress, &event)) {
            return false;
        }
        XPutBackEvent(display_, &event);
        return true;
    }

    // The next key press; false when it is the end key.
    bool awaitPress() {
        XEvent event;
        do {
            XNextEvent(display_, &event);
        } while (event.type != KeyPress);
        return XLookupKeysym(&event.xkey, 0) != XK_q;
    }

  private:
    Display* display_;
    unsigned int width_;
    unsigned int height_;
    Window window_ = None;
    GC gc_ = nullptr;
    unsigned long colour_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    Script script;
    if (!parse(argc, argv, script)) {
        std::fputs("usage: paint_probe [--startup MS] [--after MS,MS,...]\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("paint_probe: cannot open the X display\n", stderr);
        return 3;
    }
    Probe probe(display);
    probe.mapAndAwait();
    std::this_thread::sleep_for(std::chrono::milliseconds(script.startupMs));
    probe.paint();
    while (probe.awaitPress()) {
        const Clock::time_point taken = Clock::now();
        if (script.workMs > 0) {
            while (Clock::now() < taken + std::chrono::milliseconds(script.workMs)) {
            }
            if (!probe.pressWaiting()) {
                probe.paint();
            }
            continue;
        }
        for (const int after : script.afterMs) {
            std::this_thread::sleep_until(taken + std::chrono::milliseconds(after));
            probe.paint();
        }
    }
    XCloseDisplay(display);
    return 0;
}
