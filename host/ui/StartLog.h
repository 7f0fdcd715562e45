#pragma once

#include "host/ui/DisplayPlatform.h"

#include <string>

namespace host {

// Writes the display platform that Qt runs on, why it was chosen (`display`) and the session bus
// address the program uses as one line of the category lumenkranz.start, which is off by default.
// Call once the application object exists: Qt applies QT_LOGGING_RULES from then on.
void logStartChoices(DisplayChoice display, const std::string& sessionBus);

} // namespace host
