#pragma once

#include "host/ui/RuntimeFolder.h"

#include <QtGlobal>

namespace host {

// Which Qt platform the program runs on, from the user's QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY (each null or empty when unset).
enum class DisplayChoice {
    UsersPlatform, // QT_QPA_PLATFORM is set: the user's choice stands
    X11,           // DISPLAY is set: X11, through Xwayland on a Wayland desktop
    Wayland,       // only WAYLAND_DISPLAY is set
    None,          // no display at all
};
DisplayChoice chooseDisplay(const char* qpaPlatform, const char* display,
                            const char* waylandDisplay);

// Sets QT_QPA_PLATFORM of this process as chooseDisplay() decides, and returns the choice: X11
// wherever an X display is there, since Wayland gives a program neither a task-bar hint nor its
// minimised state. With no display at all, says so on standard error in one line and ends the
// process with status 1. Call before the application object exists.
DisplayChoice chooseDisplayPlatform();

// Spans the creation of the application object: should the platform fail to start (an X
// display that cannot be reached, a missing platform plugin), the process ends with status 1
// and one line on standard error instead of Qt's abort. Qt's messages meanwhile are held back
// and passed on once the platform has started, except its warnings about a runtime folder that
// it was kept from making (RuntimeFolderFallbackBlock): without one, Qt's start makes nothing
// and says nothing.
class PlatformStartGuard {
  public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    // The platform is up: Qt's own message handling takes over again.
    void started();

  private:
    RuntimeFolderFallbackBlock runtimeFallback_;
    QtMessageHandler previous_;
    bool active_ = true;
};

} // namespace host
