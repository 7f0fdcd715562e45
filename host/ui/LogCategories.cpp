#include "host/ui/LogCategories.h"

// Only warnings and worse would pass by default; the program writes its lines as information.
Q_LOGGING_CATEGORY(lkPicture, "lumenkranz.picture", QtWarningMsg)
Q_LOGGING_CATEGORY(lkStart, "lumenkranz.start", QtWarningMsg)
