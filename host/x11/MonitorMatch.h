#pragma once

#include <QRect>

#include <span>

namespace host {

// The index, in `monitors` (the X server's monitors in Xinerama order, in device pixels), of the
// monitor that shows a screen with the `screen` geometry in device pixels: the first with exactly
// that rectangle, else the first with the same top-left corner (a mirrored monitor of another
// size), else 0.
int monitorIndexFor(std::span<const QRect> monitors, const QRect& screen);

} // namespace host
