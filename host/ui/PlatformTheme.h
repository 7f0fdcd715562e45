#pragma once

namespace host {

// The window's look is the program's own, the same under every desktop: no platform theme plugin
// is loaded, whatever XDG_CURRENT_DESKTOP names (GTK's for GNOME, XFCE, MATE and the like, which
// would bring GTK into the process and start the accessibility bus through the session bus) or
// QT_QPA_PLATFORMTHEME asks for, and no desktop's colours or fonts are read (KDE's); Qt's plain
// theme, with fontconfig's fonts. Call before the application object exists.
void useNoPlatformTheme();

} // namespace host
