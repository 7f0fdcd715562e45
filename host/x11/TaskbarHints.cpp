#include "host/x11/TaskbarHints.h"

#include "host/x11/QtConnection.h"
#include "host/x11/XcbAtom.h"

#include <QWidget>

#include <array>

namespace host {

void keepOffTaskbarAndPager(QWidget& window) {
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr) {
        return;
    }
    // The window manager reads _NET_WM_STATE when the window is mapped; Qt adds its own states
    // (maximised) to the ones found there instead of replacing them.
    const std::array<xcb_atom_t, 2> states = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                              internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window.winId()),
                        internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

} // namespace host
