#pragma once

#include <xcb/xcb.h>

namespace host {

// Qt's own connection to the X server, the one its windows and key events go through; null when
// the program does not run on X11. GUI thread only.
xcb_connection_t* qtConnection();

} // namespace host
