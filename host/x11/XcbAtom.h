#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace host {

// The atom called `name` on the X server of `connection`. With `onlyIfExists`, an atom that no
// client has made yet is not made, and XCB_ATOM_NONE is returned instead; XCB_ATOM_NONE also
// when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name,
                      bool onlyIfExists = false);

} // namespace host
