/*
 * Runs the beforeEnd() hook, then leaves without destructors or exit handlers.
 */
#include "host/ui/ProcessEnd.h"

#include <cstdlib>

namespace host {

void ProcessEnd::endNow(int status) {
    beforeEnd(status);
    std::_Exit(status);
}

} // namespace host
