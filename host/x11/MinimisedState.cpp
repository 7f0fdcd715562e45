/*
 * Answers from the X server whether a window is minimised, and asks for it back by mapping it. The
 * query combines two properties of the window: WM_STATE gives the first answer, and the hidden
 * atom in _NET_WM_STATE confirms it. Only an iconic window without that atom costs a second round
 * trip, which reads from the root window whether the window manager uses the atom at all. The
 * atoms are kept in a static inside atomsOf, shared by all calls without a lock.
 */
#include "host/x11/MinimisedState.h"

#include "host/x11/QtConnection.h"
#include "host/x11/XcbAtom.h"
#include "host/x11/XcbReply.h"

#include <QWidget>

#include <algorithm>
#include <span>

namespace host {

namespace {

constexpr std::uint32_t IconicState = 3; // WM_STATE's state of a minimised window

xcb_get_property_cookie_t atomList(xcb_connection_t* connection, xcb_window_t window,
                                   xcb_atom_t property) {
    // The length counts 32-bit units, so up to 1024 atoms are read.
    return xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
}

bool listHolds(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t atom) {
    const auto reply = owned(xcb_get_property_reply(connection, cookie, nullptr));
    // A property that is not set gives a reply of format 0 and type None, so it counts as a list
    // without the atom.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM) {
        return false;
    }
    const std::span<const xcb_atom_t> atoms(
        static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get())),
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t));
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// The atoms asked about, interned once for Qt's connection, which lasts as long as the program.
struct Atoms {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t hidden = XCB_ATOM_NONE;
    xcb_atom_t netSupported = XCB_ATOM_NONE;
};

const Atoms& atomsOf(xcb_connection_t* connection) {
    static Atoms atoms;
    // The stored connection starts as null, so the first call interns the atoms; later calls cost
    // no round trip.
    if (atoms.connection != connection) {
        atoms = {connection, internAtom(connection, "WM_STATE"),
                 internAtom(connection, "_NET_WM_STATE"),
                 internAtom(connection, "_NET_WM_STATE_HIDDEN"),
                 internAtom(connection, "_NET_SUPPORTED")};
    }
    return atoms;
}

} // namespace

std::optional<bool> minimisedOnServer(const QWidget& window) {
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const Atoms& atoms = atomsOf(connection);
    // The requests go out together; the root, for the window manager's list of what it
    // supports, comes with the window's tree.
    const xcb_query_tree_cookie_t tree = xcb_query_tree(connection, id);
    // WM_STATE is also the property's type. One unit is enough, since the state is its first
    // field.
    const xcb_get_property_cookie_t stateCookie =
        xcb_get_property(connection, 0, id, atoms.wmState, atoms.wmState, 0, 1);
    const xcb_get_property_cookie_t netStateCookie = atomList(connection, id, atoms.netWmState);
    const auto treeReply = owned(xcb_query_tree_reply(connection, tree, nullptr));
    const auto state = owned(xcb_get_property_reply(connection, stateCookie, nullptr));
    const bool hasHidden = listHolds(connection, netStateCookie, atoms.hidden);
    const bool iconic =
        state && state->format == 32 && xcb_get_property_value_length(state.get()) >= 4 &&
        *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get())) == IconicState;
    // Not iconic gives false, iconic and hidden gives true. Without the tree's reply the root is
    // unknown, so WM_STATE alone decides.
    if (!iconic || hasHidden || !treeReply) {
        return iconic;
    }
    const bool supportsHidden = listHolds(
        connection, atomList(connection, treeReply->root, atoms.netSupported), atoms.hidden);
    // Here the window is iconic but not hidden: a window manager that supports the atom would have
    // set it on a minimised window.
    return !supportsHidden;
}

void askForMinimisedWindowBack(const QWidget& window) {
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr) {
        return;
    }
    xcb_map_window(connection, static_cast<xcb_window_t>(window.winId()));
    // XCB only buffers the request, and nothing here waits for a reply that would send it.
    xcb_flush(connection);
}

} // namespace host
