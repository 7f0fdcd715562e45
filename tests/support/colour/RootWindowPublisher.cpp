/*
 * Sets and deletes properties on the root window of an X server's first screen. Each change is
 * followed by a round trip, so another client that looks once the call has returned finds it done.
 */
#include "tests/support/colour/RootWindowPublisher.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace colourtest {

RootWindowPublisher::RootWindowPublisher(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
        // A failed xcb_connect still returns an object to release, and the destructor does not run
        // when the constructor throws.
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the X server " + display);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Lets large properties through (BIG-REQUESTS).
    xcb_get_maximum_request_length(connection_);
}

RootWindowPublisher::~RootWindowPublisher() {
    xcb_disconnect(connection_);
}

void RootWindowPublisher::publish(const std::string& property, const Icc& bytes, xcb_atom_t type,
                                  std::uint8_t format) {
    // The length counts units of `format` bits, not bytes: 10 bytes at format 16 are 5 units. The
    // format must be 8, 16 or 32.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom(property), type, format,
                        static_cast<std::uint32_t>(bytes.size() / (format / 8)), bytes.data());
    sync();
}

void RootWindowPublisher::remove(const std::string& property) {
    xcb_delete_property(connection_, root_, atom(property));
    sync();
}

xcb_atom_t RootWindowPublisher::atom(const std::string& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    if (!reply) {
        throw std::runtime_error("the X server made no atom " + name);
    }
    return reply->atom;
}

// Returns once the server has carried out everything sent before.
void RootWindowPublisher::sync() {
    // A server handles one connection's requests in order, so this reply comes after they are
    // done.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace colourtest
