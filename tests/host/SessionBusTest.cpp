// The session bus the program runs with: the user's, the user's bus socket, or none; never one
// that would be autolaunched.
#include "host/ui/SessionBus.h"

#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testsupport::TempFolder;

// A listening unix socket at `path`, closed when the object goes.
class ListeningSocket {
  public:
    explicit ListeningSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 1), 0);
    }
    ~ListeningSocket() { ::close(fd_); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

  private:
    int fd_;
};

std::string withoutSlash(const std::string& folder) {
    return folder.substr(0, folder.size() - 1);
}

TEST(SessionBusTest, TheUsersAddressIsUsedAsItIs) {
    TempFolder runtime;
    const ListeningSocket bus(runtime / "bus");
    for (const char* address : {"unix:path=/run/user/1000/bus", "tcp:host=localhost,port=1",
                                "autolaunch:", "disabled:"}) {
        EXPECT_EQ(host::sessionBusAddress(address, withoutSlash(runtime.path()).c_str()), address);
    }
}

TEST(SessionBusTest, WithoutAnAddressTheUsersBusSocketIsUsed) {
    TempFolder runtime;
    const ListeningSocket bus(runtime / "bus");
    const std::string folder = withoutSlash(runtime.path());
    EXPECT_EQ(host::sessionBusAddress(nullptr, folder.c_str()), "unix:path=" + folder + "/bus");
    // An empty address is no address: the D-Bus library would autolaunch for it too.
    EXPECT_EQ(host::sessionBusAddress("", folder.c_str()), "unix:path=" + folder + "/bus");
}

TEST(SessionBusTest, ThePathOfTheSocketIsEscapedInTheAddress) {
    TempFolder parent;
    const std::string folder = parent / "run time,=;%";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const ListeningSocket bus(folder + "/bus");
    EXPECT_EQ(host::sessionBusAddress(nullptr, folder.c_str()),
              "unix:path=" + withoutSlash(parent.path()) + "/run%20time%2c%3d%3b%25/bus");
    ::unlink((folder + "/bus").c_str());
    ::rmdir(folder.c_str());
}

TEST(SessionBusTest, WithoutAnAddressOrASocketThereIsNoBus) {
    TempFolder runtime;
    const std::string folder = withoutSlash(runtime.path());
    EXPECT_EQ(host::sessionBusAddress(nullptr, folder.c_str()), "disabled:");
    EXPECT_EQ(host::sessionBusAddress(nullptr, nullptr), "disabled:");
    EXPECT_EQ(host::sessionBusAddress(nullptr, ""), "disabled:");
    // A plain file named like the socket, and a relative runtime folder, are not the user's bus.
    runtime.write("bus", "not a socket");
    EXPECT_EQ(host::sessionBusAddress(nullptr, folder.c_str()), "disabled:");
    TempFolder other;
    const ListeningSocket bus(other / "bus");
    char* const started = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(other.path().c_str()), 0);
    EXPECT_EQ(host::sessionBusAddress(nullptr, "."), "disabled:");
    EXPECT_EQ(::chdir(started), 0);
    std::free(started);
}

} // namespace
