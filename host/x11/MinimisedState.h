#pragma once

#include <optional>

class QWidget;

namespace host {

// Whether the window manager holds the top-level `window` minimised, as the X server has it at
// the moment of the call: its WM_STATE is IconicState and, where the window manager supports
// _NET_WM_STATE_HIDDEN, it has that state too (openbox also makes a window of another desktop
// iconic, which is no minimise), the rule of Qt's own. Qt reports a state only when it differs
// from the last one Qt reported, not from the one the program asked for since, so a minimise that
// follows the program's own restore too closely goes unreported; the server's answer here is
// always current. Empty off X11. GUI thread only; two round trips to the X server.
std::optional<bool> minimisedOnServer(const QWidget& window);

// Asks the window manager to show the minimised top-level `window` again, as a client does under
// the X conventions: by mapping it. For a window that Qt takes for shown, since Qt itself maps a
// window back only when it knows it minimised. Does nothing off X11.
void askForMinimisedWindowBack(const QWidget& window);

} // namespace host
