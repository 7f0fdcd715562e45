#pragma once

#include <QLoggingCategory>

// The program's logging categories, for developers. Both are off by default, so that the program
// prints nothing; QT_LOGGING_RULES="lumenkranz.*=true" turns them on, and their lines go to
// standard error.

// lumenkranz.picture: one line for every placard, with the reason the picture was not shown.
Q_DECLARE_LOGGING_CATEGORY(lkPicture)

// lumenkranz.start: one line at start, with the display platform and the session bus.
Q_DECLARE_LOGGING_CATEGORY(lkStart)
