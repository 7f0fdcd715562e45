#pragma once

#include "host/ui/MessageBoxService.h"
#include "host/ui/ProcessEnd.h"

#include <exception>

namespace host {

// What happens to a failure that nothing else catches: it is reported on standard error and in a
// plain message box titled "Fehler", then the process ends with a non-zero status.
[[noreturn]] void handleUncaughtFailure(std::exception_ptr failure, MessageBoxService& messages,
                                        ProcessEnd& end);

} // namespace host
