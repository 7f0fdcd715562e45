#pragma once

namespace host {

// Asks the X server to send the auto-repeat of a held key to this program as further presses
// with no release between them (XKB's detectable auto-repeat), so that a held key can be told
// from separate presses sent back to back. Returns whether the server does so from now on:
// false off X11 and where the server has no XKB.
bool reportHeldKeysWithoutReleases();

} // namespace host
