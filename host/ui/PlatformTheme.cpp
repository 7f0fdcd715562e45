#include "host/ui/PlatformTheme.h"

#include <QGuiApplication>

#include <cstdlib>

namespace host {

void useNoPlatformTheme() {
    // Not aware of the desktop's settings, Qt asks for no theme of the desktop's; the user's
    // choice of a theme is the only other one it would load.
    QGuiApplication::setDesktopSettingsAware(false);
    ::unsetenv("QT_QPA_PLATFORMTHEME");
}

} // namespace host
