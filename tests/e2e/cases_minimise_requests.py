"""Minimise requests that come close together: two from a script or a double click on a panel's
window button, and the ones of a held minimise key. However they fall against the program's own
request to come back, after the last one the window is back maximised on the same monitor, with
the keyboard focus, and each request the program saw as its own advanced one picture."""

import time

from colours import NAMED
from fixture import Picture
from harness import case
from viewer import SAMPLE, Palette, close_to
from xrecord import PropertyWrites
from xsession import wait_for
from xtest import Keyboard

FOUR = [Picture(f"{name}.bmp", 64, 48, NAMED[i], (2011 + i, 5, 1))
        for i, name in enumerate(("one", "two", "three", "four"))]
# Milliseconds between the two requests: at 0 the window manager takes both before the program
# answers the first; from a few ms on, the second comes around the program's request to come
# back, which once left the window minimised for good.
GAPS_MS = [0, 5, 10, 15, 20, 50]
# How long the window must stay back: a request still on its way would hide it again by then.
STAYS_SECONDS = 0.4


def _shown(viewer, window, pictures):
    """The index of the picture at the sample point, or None."""
    colour = viewer.colour_at(window, *SAMPLE)
    return next((i for i, p in enumerate(pictures) if close_to(colour, p.colour)), None)


def _back(viewer, window, area, pictures, shown_before, advances, why):
    """Waits until the window is back maximised in `area` with the focus, showing a picture
    `advances` (a range) on from `shown_before`, wrapping around, and stays so; returns the index
    of the picture shown."""
    palette = Palette(pictures)
    expected = {(shown_before + n) % len(pictures) for n in advances}

    def probe():
        viewer.assert_running()
        geometry, state = viewer.geometry(window), viewer.wm_state(window)
        ok = (geometry.viewable and "HIDDEN" not in state
              and {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= state and geometry.rect() == area
              and viewer.focused_window() == window
              and _shown(viewer, window, pictures) in expected)
        seen = palette.name_of(viewer.colour_at(window, *SAMPLE))
        return ok, f"{geometry}, state {sorted(state)}, {seen} {why}"
    wait_for(f"the window back maximised in {area} with the focus {why}", probe)
    shown = _shown(viewer, window, pictures)
    time.sleep(STAYS_SECONDS)
    seen = probe()
    assert seen[0] and _shown(viewer, window, pictures) == shown, \
        f"the window did not stay back showing picture {shown + 1} {why}: {seen[1]}"
    return shown


def _key_steps(viewer, window, pictures, shown, why):
    """Down (Up at the last picture) steps one picture; returns the index then shown."""
    key, then = ("Down", shown + 1) if shown + 1 < len(pictures) else ("Up", shown - 1)
    viewer.keys(key)
    viewer.wait_colour(window, pictures[then].colour, Palette(pictures), why=f"after {key} {why}")
    return then


# Each spacing is tried a few times in a row: where the second request falls against the
# program's own request to come back depends on how fast the program answers.
ROUNDS = 3


@case("minimise-twice-openbox")
def two_minimise_requests_at_any_spacing_leave_the_window_back(h):
    palette = Palette(FOUR)
    for gap in GAPS_MS:
        files = h.folder(FOUR)
        with h.session(files) as session, h.run(files, session) as viewer:
            window = viewer.wait_window()
            area = session.work_area()
            viewer.wait_maximised(window, area)
            viewer.wait_colour(window, FOUR[0].colour, palette)
            viewer.wait_focus(window)
            shown = 0
            for round_ in range(1, ROUNDS + 1):
                why = f"(two requests {gap} ms apart, round {round_})"
                session.display.iconify(window)
                time.sleep(gap / 1000)
                session.display.iconify(window)
                # One picture for each request the program saw apart; requests the window
                # manager took as one, or that came as one, advance one.
                shown = _back(viewer, window, area, FOUR, shown, (1, 2), why)
                shown = _key_steps(viewer, window, FOUR, shown, why)
            viewer.keys("Escape")
            assert viewer.wait_exit() == 0, f"ended with a failure (two requests {gap} ms apart)"


THREE = FOUR[:3]
# Each display of a picture enlarged to fill a screen this large takes a while, as a photo's
# does: the repeated minimises then arrive while the program loads and while its window comes
# back.
SLOW_SCREEN = {"width": 4000, "height": 3000}
REPEAT_DELAY_MS, REPEATS_PER_SECOND, HOLD_SECONDS = 250, 30, 1.0


@case("minimise-key-held-fluxbox")
def a_held_minimise_key_leaves_the_window_back(h):
    files = h.folder(THREE)
    palette = Palette(THREE)
    with h.session(files, window_manager="fluxbox", **SLOW_SCREEN) as session, \
            h.run(files, session) as viewer:
        window = viewer.wait_window()
        area = session.work_area()
        viewer.wait_maximised(window, area)
        viewer.wait_colour(window, THREE[0].colour, palette)
        viewer.activate(window)
        written = PropertyWrites(session.display_name, "_NET_WM_STATE")
        with Keyboard(session.display_name) as keyboard:
            with keyboard.auto_repeat(REPEAT_DELAY_MS, REPEATS_PER_SECOND):
                keyboard.press("Alt_L")
                keyboard.press("F9")  # fluxbox's own key to minimise the focused window
                time.sleep(HOLD_SECONDS)
                keyboard.release("F9")
                keyboard.release("Alt_L")
        why = "(Alt+F9 held for a second)"
        try:
            assert "_NET_WM_STATE_HIDDEN" in written.atoms_written(window), \
                f"fluxbox did not minimise the window {why}"
        finally:
            written.close()
        shown = _back(viewer, window, area, THREE, 0, range(len(THREE)), why)
        _key_steps(viewer, window, THREE, shown, why)
