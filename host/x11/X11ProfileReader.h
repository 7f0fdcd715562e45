#pragma once

#include "host/colour/ColourProfile.h"

#include <QRect>

#include <map>
#include <vector>

#include <xcb/xcb.h>

namespace host {

// Reads the display profiles that X11 colour daemons publish, as the "ICC Profiles in X"
// convention has it: the root window's property _ICC_PROFILE holds the profile of the first
// monitor, _ICC_PROFILE_n that of monitor n in Xinerama order, as 8-bit data of any type.
// Remembers the properties' atoms, so it belongs to one connection; not for several threads.
class X11ProfileReader {
  public:
    X11ProfileReader(xcb_connection_t* connection, xcb_window_t root);

    // The profile of `monitor`, in one round trip once its property's atom is known. sRGB when
    // the property is missing, larger than ColourProfile::MaxIccBytes, not 8-bit data, or not an
    // RGB profile that colours can be converted to.
    ColourProfile profileOfMonitor(int monitor);

    // The monitors' rectangles in Xinerama order, in one round trip; empty when the server has no
    // Xinerama.
    std::vector<QRect> monitors();

  private:
    // XCB_ATOM_NONE while no client has made the atom: then no window can have the property.
    xcb_atom_t propertyAtom(int monitor);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::map<int, xcb_atom_t> atoms_;
};

} // namespace host
