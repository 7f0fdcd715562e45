#include "host/ui/SessionBus.h"

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// A socket of this user's at `path`, as the D-Bus library itself requires of the user bus.
bool isOwnSocket(const std::string& path) {
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::geteuid();
}

// A value in a D-Bus address: bytes outside the few that may stand as they are go as %xx. By
// hand, since the program does not link the D-Bus library itself (Qt loads it when it needs it).
std::string escapedAddressValue(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '_' ||
                           byte == '/' || byte == '.' || byte == '\\' || byte == '*';
        if (plain) {
            escaped += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", byte);
            escaped += hex;
        }
    }
    return escaped;
}

} // namespace

std::string sessionBusAddress(const char* userAddress, const char* runtimeDir) {
    if (isSet(userAddress)) {
        return userAddress;
    }
    // Only an absolute runtime folder is taken: a relative one would name a folder that
    // depends on where the program was started.
    if (isSet(runtimeDir) && runtimeDir[0] == '/') {
        const std::string socket = std::string(runtimeDir) + "/bus";
        if (isOwnSocket(socket)) {
            return "unix:path=" + escapedAddressValue(socket);
        }
    }
    return "disabled:";
}

std::string chooseSessionBus() {
    std::string address =
        sessionBusAddress(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return address;
}

} // namespace host
