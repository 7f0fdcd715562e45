#pragma once

#include <cstdint>
#include <optional>

namespace viewer {

// Which presses of a held key move the picture. The auto-repeated presses that pile up while a
// picture is being displayed count as one press, as a desktop input queue that combines unread
// auto-repeats into one message with a repeat count would deliver them: the picture moves once
// for them, and the next display starts from there, so the screen never runs behind the key.
// Separate presses always count, however late they are handled (HeldKeys tells which presses
// are auto-repeats).
//
// Times: `timestamp` is the event's own time (the display server's clock, in milliseconds),
// `now` the program's steady clock in milliseconds. The two clocks are tied together by the
// smallest lag seen between an event's time and its handling, the lag of an event handled at
// once.
class KeyRepeatBatch {
  public:
    // Whether a press at `timestamp`, being handled at `now`, moves the picture.
    bool counts(bool autoRepeat, std::uint64_t timestamp, std::int64_t now);
    // What a counted press set off (the display of a picture) has ended at `now`.
    void handled(std::int64_t now);

  private:
    // The smallest lag of handling behind the event's time: the offset of the two clocks.
    std::optional<std::int64_t> offset_;
    // When the last display ended, in the events' clock.
    std::optional<std::int64_t> lastEnd_;
    // Auto-repeats from before this time have been counted already.
    std::optional<std::int64_t> coveredUntil_;
};

} // namespace viewer
