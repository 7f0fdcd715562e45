/*
 * Finds a screen's monitor by exact rectangle first, then by top-left corner alone, which
 * tolerates a size that rounding made differ.
 */
#include "host/x11/MonitorMatch.h"

#include <algorithm>

namespace host {

int monitorIndexFor(std::span<const QRect> monitors, const QRect& screen) {
    auto found = std::find(monitors.begin(), monitors.end(), screen);
    if (found == monitors.end()) {
        found = std::find_if(monitors.begin(), monitors.end(), [&screen](const QRect& monitor) {
            return monitor.topLeft() == screen.topLeft();
        });
    }
    // An empty list also gives 0.
    return found == monitors.end() ? 0 : static_cast<int>(found - monitors.begin());
}

} // namespace host
