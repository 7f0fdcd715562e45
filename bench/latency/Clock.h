#pragma once

#include <chrono>

namespace paintmeter {

// The monotonic clock every time point of the meter is read from.
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

inline double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return Milliseconds(to - from).count();
}

inline Clock::duration milliseconds(int count) {
    return std::chrono::milliseconds(count);
}

} // namespace paintmeter
