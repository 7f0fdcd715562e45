#pragma once

#include <string>

namespace host {

// The session bus address the program runs with. The user's own DBUS_SESSION_BUS_ADDRESS
// (`userAddress`, null or empty when unset) is used as it is. Without one, the user's bus
// socket "bus" in the runtime folder `runtimeDir` is used when it is there (so assistive
// technology keeps working under a systemd user session), and otherwise "disabled:", no bus
// at all: left unset, the D-Bus library would autolaunch a bus, which writes under HOME and
// leaves a daemon running after the program has ended.
std::string sessionBusAddress(const char* userAddress, const char* runtimeDir);

// Sets DBUS_SESSION_BUS_ADDRESS of this process as sessionBusAddress() decides from its
// environment, and returns the address. Call before the application object exists; nothing else
// of the environment changes.
std::string chooseSessionBus();

} // namespace host
