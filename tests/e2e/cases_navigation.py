"""Stepping through the pictures: time order, the scroll bar's keys stopping at the ends,
minimising to advance (wrapping from the last to the first) and dragging the thumb live."""

from colours import NAMED
from fixture import Picture
from harness import case
from viewer import SAMPLE, Palette, close_to
from xsession import wait_for

# In time order. The oldest is neither first by name nor by pattern, and two files share one
# second (the *.bmp one comes first). Listed here out of time order, as a folder would hold them.
BY_TIME = [
    Picture("c.gif", 64, 48, NAMED[0], (1999, 12, 31, 23, 59, 59)),
    Picture("d.dib", 64, 48, NAMED[1], (2000, 1, 1, 0, 0, 0)),
    Picture("Zebra.bmp", 64, 48, NAMED[2], (2016, 7, 1, 12, 0, 0)),
    Picture("apple.gif", 64, 48, NAMED[3], (2016, 7, 1, 12, 0, 0)),
    Picture("b.BMP", 64, 48, NAMED[4], (2016, 7, 1, 12, 0, 1)),
    Picture("a.bmp", 64, 48, NAMED[5], (2021, 11, 30, 23, 59, 59)),
]

# (keys pressed, picture shown afterwards, numbered from 1). A key that must do nothing at an
# end is followed by one that moves, so the result shows whether the first one moved. "wheel-up"
# and "wheel-down" turn the mouse wheel by one notch over the scroll bar.
KEY_STEPS = [
    (["Up", "Down"], 2),          # Up at the first stays
    (["Down"], 3),
    (["Next"], 4),                # Page Down
    (["Prior"], 3),               # Page Up
    (["Down", "Down", "Down"], 6),
    (["Down", "Up"], 5),          # Down at the last stays
    (["Up", "Up", "Up", "Up"], 1),
    (["Up", "Next"], 2),
    (["wheel-down"], 3),
    (["wheel-down", "wheel-down"], 5),
    (["wheel-up"], 4),
]
_WHEEL_BUTTONS = {"wheel-up": "4", "wheel-down": "5"}


@case("order-and-keys")
def first_picture_is_the_oldest_and_keys_and_wheel_step_in_time_order(h):
    files = h.folder(reversed(BY_TIME))
    palette = Palette(BY_TIME)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        viewer.wait_colour(window, BY_TIME[0].colour, palette, why="(the oldest picture first)")
        viewer.activate(window)
        g = viewer.geometry(window)
        for keys, shown in KEY_STEPS:
            for key in keys:
                if key in _WHEEL_BUTTONS:
                    viewer.session.run_tool("xdotool", "mousemove", str(g.x + 8),
                                            str(g.y + g.height // 2), "click",
                                            _WHEEL_BUTTONS[key])
                else:
                    viewer.keys(key)
            viewer.wait_colour(window, BY_TIME[shown - 1].colour, palette,
                               why=f"(picture {shown}) after {' '.join(keys)}")


THREE = BY_TIME[:3]


@case("minimise")
def minimising_comes_back_maximised_with_the_next_picture(h):
    files = h.folder(THREE)
    palette = Palette(THREE)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        work_area = viewer.session.work_area()
        viewer.wait_maximised(window, work_area)
        viewer.wait_colour(window, THREE[0].colour, palette)
        for shown in [2, 3, 1, 2]:  # from the last back to the first
            viewer.session.run_tool("xdotool", "windowminimize", str(window))
            viewer.wait_colour(window, THREE[shown - 1].colour, palette,
                               why=f"(picture {shown}) after minimising")
            viewer.wait_maximised(window, work_area)
        # Back on the screen, it takes the keys again without a click.
        viewer.wait_focus(window)
        viewer.keys("Down")
        viewer.wait_colour(window, THREE[2].colour, palette, why="(picture 3) after Down")


DRAGGED = [Picture(f"p{i:02}.bmp", 64, 48, NAMED[i], (2001 + i, 3, 4)) for i in range(12)]
# Offsets from the press point, in pixels down the scroll bar, for each step of the drag, and
# whether the picture number must grow or shrink at that step.
DRAG_STEPS = [(120, +1), (240, +1), (360, +1), (480, +1), (200, -1)]


@case("drag")
def dragging_the_thumb_shows_pictures_before_the_release(h):
    files = h.folder(DRAGGED)
    palette = Palette(DRAGGED)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        viewer.wait_colour(window, DRAGGED[0].colour, palette)
        g = viewer.geometry(window)
        # At picture 1 the thumb starts right below the up arrow (at most the bar's width high).
        press_x, press_y = g.x + 8, g.y + 16 + 17 + 6

        def mouse(*args):
            return viewer.session.run_tool("xdotool", *args)
        mouse("mousemove", str(press_x), str(press_y))
        mouse("mousedown", "1")
        shown = [1]
        try:
            for offset, direction in DRAG_STEPS:
                mouse("mousemove", str(press_x), str(press_y + offset))
                shown.append(_wait_new_picture(viewer, window, palette, shown[-1], offset))
                moved = shown[-1] - shown[-2]
                assert moved * direction > 0, (
                    f"pictures during the drag {shown}: the step to {offset} px went the wrong way")
                assert 1 < shown[-1] < len(DRAGGED), (
                    f"pictures during the drag {shown}: not an intermediate one at {offset} px")
        finally:
            mouse("mouseup", "1")
        viewer.wait_colour(window, DRAGGED[shown[-1] - 1].colour, palette, why="after the release")


def _wait_new_picture(viewer, window, palette, previous, offset):
    """The number of the picture shown once it is no longer picture `previous`."""
    seen = []

    def probe():
        viewer.assert_running()
        colour = viewer.colour_at(window, *SAMPLE)
        seen[:] = [i + 1 for i, p in enumerate(DRAGGED) if close_to(colour, p.colour)]
        return seen not in ([], [previous]), palette.name_of(colour)
    wait_for(f"a picture other than {previous} with the thumb dragged {offset} px", probe)
    return seen[0]
