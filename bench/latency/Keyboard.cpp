/*
 * Sends synthetic key events through XTEST and switches the server's auto-repeat for a while. A
 * keysym name is first resolved to a keycode, which then goes to the calls that tap, press or
 * release it; the events name no window, so the focus has to be set beforehand. The auto-repeat
 * guard reads the server's settings before it changes them and writes them back when destroyed, so
 * it has to live from before the press until after the release.
 */
#include "bench/latency/Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace paintmeter {

namespace {

bool globalAutoRepeat(Display* display) {
    XKeyboardState state;
    XGetKeyboardControl(display, &state);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

void setGlobalAutoRepeat(Display* display, bool on) {
    XKeyboardControl control;
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(display, KBAutoRepeatMode, &control);
}

} // namespace

Keyboard::Keyboard(Display* display) : display_(display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
        throw std::runtime_error("the X server has no XTEST extension");
    }
}

std::optional<KeyCode> Keyboard::unshiftedKey(const std::string& keysymName) const {
    const KeySym keysym = XStringToKeysym(keysymName.c_str());
    if (keysym == NoSymbol) {
        return std::nullopt;
    }
    const KeyCode key = XKeysymToKeycode(display_, keysym);
    // The lookup also finds keysyms that need Shift, so the unshifted level is read back: on a
    // common layout "N" finds the key of "n", whose level 0 is "n", and gives none.
    if (key == 0 || XkbKeycodeToKeysym(display_, key, 0, 0) != keysym) {
        return std::nullopt;
    }
    return key;
}

bool Keyboard::autoRepeats(KeyCode key) const {
    XKeyboardState state;
    XGetKeyboardControl(display_, &state);
    // One bit per keycode, eight to a byte: key 116 is bit 4 of byte 14.
    return (state.auto_repeats[key / 8] & (1 << (key % 8))) != 0;
}

void Keyboard::focus(Window window) {
    Window focused = None;
    int revertTo = 0;
    XGetInputFocus(display_, &focused, &revertTo);
    // Focus set to None would make the server discard key events.
    if (window != None && focused != window) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
}

Clock::time_point Keyboard::tap(KeyCode key) {
    // Taken before the requests, so that sending them counts towards the latency; XFlush then
    // sends them without waiting for an answer.
    const Clock::time_point at = Clock::now();
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XFlush(display_);
    return at;
}

Clock::time_point Keyboard::press(KeyCode key) {
    const Clock::time_point at = Clock::now();
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XFlush(display_);
    return at;
}

Clock::time_point Keyboard::release(KeyCode key) {
    const Clock::time_point at = Clock::now();
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XFlush(display_);
    return at;
}

AutoRepeat::AutoRepeat(Display* display, int delayMs, int perSecond)
    : display_(display), wasOn_(globalAutoRepeat(display)) {
    XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &oldDelay_, &oldInterval_);
    // Repeats per second become whole milliseconds between repeats, rounded down: 30 gives 33. The
    // rate must not be zero.
    const auto interval = static_cast<unsigned int>(1000 / perSecond);
    if (!XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, static_cast<unsigned int>(delayMs),
                              interval)) {
        throw std::runtime_error("the X server would not set the auto-repeat rate");
    }
    setGlobalAutoRepeat(display_, true);
    XSync(display_, False);
}

AutoRepeat::~AutoRepeat() {
    XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, oldDelay_, oldInterval_);
    setGlobalAutoRepeat(display_, wasOn_);
    XSync(display_, False);
}

} // namespace paintmeter
