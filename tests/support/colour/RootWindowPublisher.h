#pragma once

#include "tests/support/colour/TestProfiles.h"

#include <string>

#include <xcb/xcb.h>

namespace colourtest {

// A connection of its own to an X server, publishing profiles on the first screen's root window
// as a colour daemon does. Throws std::runtime_error when it cannot connect.
class RootWindowPublisher {
  public:
    explicit RootWindowPublisher(const std::string& display);
    ~RootWindowPublisher();
    RootWindowPublisher(const RootWindowPublisher&) = delete;
    RootWindowPublisher& operator=(const RootWindowPublisher&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // Sets `property` to `bytes`, as `format`-bit data of `type`, and returns once the server
    // holds it.
    void publish(const std::string& property, const Icc& bytes, xcb_atom_t type = XCB_ATOM_CARDINAL,
                 std::uint8_t format = 8);
    void remove(const std::string& property);

  private:
    xcb_atom_t atom(const std::string& name);
    void sync();

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

} // namespace colourtest
