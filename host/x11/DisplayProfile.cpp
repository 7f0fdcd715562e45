#include "host/x11/DisplayProfile.h"

#include "host/x11/MonitorMatch.h"
#include "host/x11/QtConnection.h"
#include "host/x11/X11ProfileReader.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <memory>

namespace host {

namespace {

// Qt opens its windows on the X screen that the display name ($DISPLAY) gives.
xcb_window_t defaultRoot(xcb_connection_t* connection) {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        screen = 0;
    }
    std::free(host);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skip = 0; skip < screen && roots.rem > 1; ++skip) {
        xcb_screen_next(&roots);
    }
    return roots.rem > 0 ? roots.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// One reader for the application's connection, so that atoms are looked up once; it goes with
// the application, whose connection it belongs to.
X11ProfileReader* applicationReader() {
    static std::unique_ptr<X11ProfileReader> reader;
    if (!reader) {
        xcb_connection_t* connection = qtConnection();
        const xcb_window_t root =
            connection != nullptr ? defaultRoot(connection) : xcb_window_t{XCB_WINDOW_NONE};
        if (root == XCB_WINDOW_NONE) {
            return nullptr;
        }
        reader = std::make_unique<X11ProfileReader>(connection, root);
        QObject::connect(qGuiApp, &QObject::destroyed, [] { reader.reset(); });
    }
    return reader.get();
}

QRect deviceGeometry(const QScreen& screen) {
    // Qt keeps a screen's top-left corner in device pixels and divides only its size.
    const QRect logical = screen.geometry();
    return {logical.topLeft(), (QSizeF(logical.size()) * screen.devicePixelRatio()).toSize()};
}

} // namespace

ColourProfile displayProfileFor(const QScreen& screen) {
    X11ProfileReader* reader = applicationReader();
    if (reader == nullptr) {
        return ColourProfile::srgb();
    }
    int monitor = 0;
    if (screen.virtualSiblings().size() > 1) {
        const std::vector<QRect> monitors = reader->monitors();
        monitor = monitorIndexFor(monitors, deviceGeometry(screen));
    }
    return reader->profileOfMonitor(monitor);
}

} // namespace host
