#pragma once

#include "host/colour/ColourProfile.h"

class QScreen;

namespace host {

// The profile of the display that shows `screen`. On X11 the one that colour daemons publish for
// its monitor (X11ProfileReader); sRGB on other platforms and where none is published. The monitor
// is the one in Xinerama order whose rectangle is the screen's geometry in device pixels: Qt's own
// order of screens puts the primary first and new ones last, so it is no guide. GUI thread only;
// one round trip to the X server with a single monitor, two with several.
ColourProfile displayProfileFor(const QScreen& screen);

} // namespace host
