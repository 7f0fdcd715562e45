"""Minimising under other window managers than openbox: one minimise advances exactly one
picture however often the window manager rewrites the window's state on the way, and the window
that comes back takes the keys at once, without a click."""

import time

from colours import NAMED
from fixture import Picture
from harness import case
from viewer import Palette

THREE = [
    Picture("one.bmp", 64, 48, NAMED[0], (2011, 5, 1)),
    Picture("two.bmp", 64, 48, NAMED[1], (2012, 5, 1)),
    Picture("three.bmp", 64, 48, NAMED[2], (2013, 5, 1)),
]
# Long enough for a second, wrong advance to show: a display of these pictures takes a few ms.
SETTLE_SECONDS = 0.4


def minimise_and_check(h, window_manager, minimises, keys_after_each):
    """Minimises the window `minimises` times under `window_manager`; after each, the next
    picture must be shown and stay shown, the window maximised; with keys_after_each, Down must
    then work without a click (and Up take the picture back)."""
    files = h.folder(THREE)
    palette = Palette(THREE)
    with h.session(files, window_manager=window_manager) as session:
        with h.run(files, session) as viewer:
            window = viewer.wait_window()
            viewer.wait_colour(window, THREE[0].colour, palette)
            work_area = session.work_area()
            shown = 0
            for minimise in range(1, minimises + 1):
                session.run_tool("xdotool", "windowminimize", str(window))
                shown = (shown + 1) % len(THREE)
                why = f"after minimise {minimise}"
                viewer.wait_colour(window, THREE[shown].colour, palette, why=why)
                viewer.wait_maximised(window, work_area)
                time.sleep(SETTLE_SECONDS)
                viewer.wait_colour(window, THREE[shown].colour, palette,
                                   why=f"{why}, still one picture on")
                if keys_after_each:
                    viewer.wait_focus(window)
                    viewer.keys("Down" if shown < len(THREE) - 1 else "Up")
                    stepped = shown + 1 if shown < len(THREE) - 1 else shown - 1
                    viewer.wait_colour(window, THREE[stepped].colour, palette,
                                       why=f"{why}, after a key")
                    shown = stepped
            viewer.keys("Escape")
            status = viewer.wait_exit()
            assert status == 0, f"ended with status {status}"


@case("minimise-metacity")
def under_metacity_the_window_back_from_a_minimise_takes_the_keys(h):
    minimise_and_check(h, "metacity", minimises=6, keys_after_each=True)


@case("minimise-fluxbox")
def under_fluxbox_one_minimise_advances_one_picture(h):
    minimise_and_check(h, "fluxbox", minimises=20, keys_after_each=False)
