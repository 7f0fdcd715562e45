#pragma once

class QWidget;

namespace host {

// Asks the window manager to show no task-bar or pager entry for the top-level `window`.
// Must be called before the window is first shown. Does nothing off X11.
void keepOffTaskbarAndPager(QWidget& window);

} // namespace host
