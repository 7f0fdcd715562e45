/*
 * Hands out Qt's own XCB connection through its native interface, or null when the platform plugin
 * is not xcb.
 */
#include "host/x11/QtConnection.h"

#include <QGuiApplication>

namespace host {

xcb_connection_t* qtConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace host
