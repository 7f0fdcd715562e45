#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

// Sets the process's time zone (TZ) for as long as the object lives, then restores the one
// before, so that a test of local times does not depend on the machine's zone.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* before = std::getenv("TZ")) {
            before_ = before;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (before_) {
            ::setenv("TZ", before_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> before_;
};

// How far local time is ahead of UTC at `seconds` since 1970, in seconds. A zone that the
// machine does not know counts as UTC, so a test can tell that its zone is installed.
inline long utcOffsetAt(std::time_t seconds) {
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local.tm_gmtoff;
}

} // namespace testsupport
