#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// A private X server (Xvfb) on a display number it picks itself, ended by its pid when the object
// goes; it also gets SIGTERM should the test process die first. Throws std::runtime_error when
// Xvfb cannot be started.
class XvfbServer {
  public:
    // `arguments` follow Xvfb's own (e.g. "-screen", "0", "640x480x24", "+xinerama").
    explicit XvfbServer(const std::vector<std::string>& arguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":<number>", for DISPLAY or xcb_connect.
    const std::string& displayName() const { return displayName_; }

  private:
    pid_t pid_ = -1;
    std::string displayName_;
};

} // namespace testsupport
