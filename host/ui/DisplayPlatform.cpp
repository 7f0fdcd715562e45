/*
 * Picks Qt's platform from the environment, then guards Qt's start so that a fatal failure ends in
 * one plain line. chooseDisplayPlatform() has to run before Qt reads the environment; a
 * PlatformStartGuard then spans the start itself. While the guard is active, holdOrFail() collects
 * Qt's messages in the shared list `held`. started(), or else the destructor, puts back the
 * environment and the former handler, then replays the list.
 */
#include "host/ui/DisplayPlatform.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace host {

namespace {

bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// A message of Qt's held back while the platform starts. The context's texts point into Qt's
// code, which stays loaded.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// A message handler is a plain function with no object of its own, so the list is global; Qt may
// call it from several threads, hence the mutex.
std::mutex heldMutex;
std::vector<HeldMessage> held;

// Where the program was asked to show itself, for the one line that says it cannot.
std::string displayName() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (const char* value = std::getenv(variable); isSet(value)) {
            return std::string(variable) + "=" + value;
        }
    }
    return "keine";
}

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Qt aborts once a handler returns from a fatal message, so the process has to end in here.
    // _Exit() need not flush streams, hence the fflush() before it.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Lumenkranz: Die Anzeige kann nicht geöffnet werden (%s).\n",
                     displayName().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::lock_guard lock(heldMutex);
    held.push_back({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

DisplayChoice chooseDisplay(const char* qpaPlatform, const char* display,
                            const char* waylandDisplay) {
    if (isSet(qpaPlatform)) {
        return DisplayChoice::UsersPlatform;
    }
    // DISPLAY wins over WAYLAND_DISPLAY: ":0" with "wayland-0" gives X11.
    if (isSet(display)) {
        return DisplayChoice::X11;
    }
    if (isSet(waylandDisplay)) {
        return DisplayChoice::Wayland;
    }
    return DisplayChoice::None;
}

DisplayChoice chooseDisplayPlatform() {
    const DisplayChoice choice = chooseDisplay(
        std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    switch (choice) {
    case DisplayChoice::UsersPlatform:
        break;
    case DisplayChoice::X11:
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        break;
    case DisplayChoice::Wayland:
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        break;
    case DisplayChoice::None:
        std::fprintf(stderr, "Lumenkranz: Keine Anzeige gefunden: weder DISPLAY noch "
                             "WAYLAND_DISPLAY ist gesetzt.\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    return choice;
}

PlatformStartGuard::PlatformStartGuard() : previous_(qInstallMessageHandler(holdOrFail)) {}

PlatformStartGuard::~PlatformStartGuard() {
    started();
}

void PlatformStartGuard::started() {
    // The destructor calls this again after an explicit call; the second run must not reinstall
    // the handler.
    if (!active_) {
        return;
    }
    active_ = false;
    runtimeFallback_.restore();
    // Has to precede the replay: qt_message_output() calls the installed handler, and holdOrFail()
    // would put each message back into `held`.
    qInstallMessageHandler(previous_);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        messages.swap(held);
    }
    for (const HeldMessage& message : messages) {
        // blocking() still tells what the constructor decided, since restore() leaves it alone.
        if (runtimeFallback_.blocking() &&
            message.text.startsWith(QLatin1String("QStandardPaths: "))) {
            continue; // the runtime folder Qt was kept from making
        }
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace host
