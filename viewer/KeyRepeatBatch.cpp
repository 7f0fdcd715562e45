#include "viewer/KeyRepeatBatch.h"

namespace viewer {

namespace {

// An event handled this much later than the lag seen so far means that a clock was reset or the
// display server's 32-bit clock wrapped: the clocks are tied together afresh.
constexpr std::int64_t ClockJumpMilliseconds = 60'000;

} // namespace

bool KeyRepeatBatch::counts(bool autoRepeat, std::uint64_t timestamp, std::int64_t now) {
    const auto eventTime = static_cast<std::int64_t>(timestamp);
    const std::int64_t lag = now - eventTime;
    if (!offset_ || lag < *offset_ || lag > *offset_ + ClockJumpMilliseconds) {
        if (offset_ && lag > *offset_ + ClockJumpMilliseconds) {
            lastEnd_.reset();
            coveredUntil_.reset();
        }
        offset_ = lag;
    }
    if (!autoRepeat) {
        return true;
    }
    if (coveredUntil_ && eventTime <= *coveredUntil_) {
        return false;
    }
    // The other auto-repeats that waited behind the last display belong to this press.
    coveredUntil_ = lastEnd_;
    return true;
}

void KeyRepeatBatch::handled(std::int64_t now) {
    // Before the first key has been counted the clocks are not tied yet, and nothing waits.
    if (offset_) {
        lastEnd_ = now - *offset_;
    }
}

} // namespace viewer
