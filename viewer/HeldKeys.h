#pragma once

#include <set>

namespace viewer {

// Tells the auto-repeated presses of a key held down from separate presses of it.
//
// Qt's own flag cannot tell them apart on X11: it takes a release followed by a press of the same
// key in the same millisecond for auto-repeat, which is also what separate presses sent back to
// back look like (macro tools, remote controls, switch devices). Where the display server sends
// a held key's repeats as presses with no release between them (XKB's detectable auto-repeat), a
// press of a key that is still down is a repeat, and no other press is. Elsewhere, where the
// toolkit makes the repeats itself and flags them, the flag is taken.
class HeldKeys {
  public:
    explicit HeldKeys(bool repeatsWithoutReleases)
        : repeatsWithoutReleases_(repeatsWithoutReleases) {}

    // Whether a press of `key` repeats the key held down; `flaggedAutoRepeat` is the toolkit's
    // word on it.
    bool pressIsRepeat(int key, bool flaggedAutoRepeat);
    void released(int key);
    // The releases of the keys down now may go elsewhere (the focus left): all count as up.
    void forgetAll();

  private:
    bool repeatsWithoutReleases_;
    std::set<int> down_;
};

} // namespace viewer
