#include "host/ui/FailureHandling.h"

#include <cstdio>
#include <string>

namespace host {

namespace {

std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

void handleUncaughtFailure(const std::exception_ptr& failure, MessageBoxService& messages,
                           ProcessEnd& end) {
    const std::string what = describe(failure);
    std::fprintf(stderr, "Lumenkranz: %s\n", what.c_str());
    std::fflush(stderr);
    // The technical detail is English and for developers: it goes to standard error only.
    messages.show(QStringLiteral("Das Programm muss wegen eines Fehlers beendet werden."),
                  QStringLiteral("Fehler"));
    end.endNow(1);
}

} // namespace host
