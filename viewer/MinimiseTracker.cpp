/*
 * A two-state machine: one flag, kept between calls, decides how each notification is answered.
 */
#include "viewer/MinimiseTracker.h"

namespace viewer {

MinimiseTracker::Answer MinimiseTracker::observe(bool minimised, bool onScreen) {
    if (!restoring_) {
        if (!minimised) {
            return Answer::None;
        }
        restoring_ = true;
        return Answer::Minimised;
    }
    if (minimised) {
        return Answer::AskAgain;
    }
    // Not minimised but not yet visible: the flag stays set, so a later call can still answer
    // Back.
    if (!onScreen) {
        return Answer::None;
    }
    restoring_ = false;
    return Answer::Back;
}

} // namespace viewer
