#pragma once

#include "host/ui/MessageBoxService.h"
#include "host/ui/ProcessEnd.h"

#include <exception>

namespace host {

// What happens to a failure that nothing else catches: its detail is reported on standard error,
// a plain message box titled "Fehler" says in German that the program must end, then the process
// ends with a non-zero status.
[[noreturn]] void handleUncaughtFailure(const std::exception_ptr& failure,
                                        MessageBoxService& messages, ProcessEnd& end);

} // namespace host
