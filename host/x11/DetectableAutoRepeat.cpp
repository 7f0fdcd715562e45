#include "host/x11/DetectableAutoRepeat.h"

#include "host/x11/QtConnection.h"
#include "host/x11/XcbReply.h"

// xkb.h, a C header, names a struct member "explicit", a keyword of C++.
#define explicit explicit_ // NOLINT(clang-diagnostic-keyword-macro)
#include <xcb/xkb.h>
#undef explicit

namespace host {

bool reportHeldKeysWithoutReleases() {
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr) {
        return false;
    }
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (xkb == nullptr || xkb->present == 0) {
        return false;
    }
    const auto use = owned(
        xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr));
    if (!use || use->supported == 0) {
        return false;
    }
    // The flag holds for this program's connection only, the one Qt reads its key events from.
    constexpr std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const auto flags = owned(
        xcb_xkb_per_client_flags_reply(connection,
                                       xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD,
                                                                detectable, detectable, 0, 0, 0),
                                       nullptr));
    return flags && (flags->value & detectable) != 0;
}

} // namespace host
