/*
 * Where repeats come without releases, one insert into down_ both records the press and tells a
 * repeat.
 */
#include "viewer/HeldKeys.h"

namespace viewer {

bool HeldKeys::pressIsRepeat(int key, bool flaggedAutoRepeat) {
    if (!repeatsWithoutReleases_) {
        return flaggedAutoRepeat;
    }
    return !down_.insert(key).second;
}

void HeldKeys::released(int key) {
    down_.erase(key);
}

void HeldKeys::forgetAll() {
    down_.clear();
}

} // namespace viewer
