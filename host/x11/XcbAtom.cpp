/*
 * Turns a name into an atom, waiting for the server's reply, so each call costs a round trip and
 * callers keep atoms they need often.
 */
#include "host/x11/XcbAtom.h"

#include "host/x11/XcbReply.h"

#include <cstdint>

namespace host {

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()), name.data());
    const auto reply = owned(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace host
