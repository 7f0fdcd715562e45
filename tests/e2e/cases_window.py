"""The window: borderless and maximised into the work area, off the task bar and the pager, with
the keyboard on the scroll bar from the start; and the ways of ending the program."""

import time

from colours import NAMED
from fixture import Picture
from harness import case
from viewer import TITLE, Palette

THREE = [
    Picture("one.bmp", 64, 48, NAMED[0], (2011, 5, 1)),
    Picture("two.bmp", 64, 48, NAMED[1], (2012, 5, 1)),
    Picture("three.bmp", 64, 48, NAMED[2], (2013, 5, 1)),
]


@case("window")
def window_is_maximised_borderless_off_the_task_bar_and_takes_keys(h):
    files = h.folder(THREE)
    palette = Palette(THREE)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        work_area = viewer.session.work_area()
        geometry = viewer.wait_maximised(window, work_area)
        state = viewer.wm_state(window)
        missing = {"SKIP_TASKBAR", "SKIP_PAGER"} - state
        assert not missing, f"_NET_WM_STATE lacks {sorted(missing)}: {sorted(state)}"
        assert "FULLSCREEN" not in state, f"full screen instead of maximised: {sorted(state)}"
        frame = viewer.property_text(window, "_NET_FRAME_EXTENTS")
        assert frame.endswith("= 0, 0, 0, 0"), f"the window manager drew a frame: {frame}"
        name = viewer.property_text(window, "WM_NAME")
        assert name.endswith(f'= "{TITLE}"'), f"window name: {name}"

        viewer.wait_colour(window, THREE[0].colour, palette, why="(the oldest picture first)")
        viewer.wait_focus(window)  # taken by itself: no click, no activation
        viewer.keys("Down")  # the scroll bar holds the keyboard focus
        viewer.wait_colour(window, THREE[1].colour, palette, why="after Down")
        assert viewer.geometry(window) == geometry


# Keys (or a click) that end the program, and what must be true of the focus for it.
ENDINGS = [
    ("Esc on the scroll bar", ["Escape"]),
    ("Esc on Ende", ["Tab", "Escape"]),
    ("Space on Ende", ["Tab", "space"]),
    ("Return on Ende", ["Tab", "Return"]),
    ("click on Ende", ["click:20,8"]),
]


def _act(viewer, window, action):
    if action.startswith("click:"):
        x, y = (int(v) for v in action[len("click:"):].split(","))
        g = viewer.geometry(window)
        viewer.session.run_tool("xdotool", "mousemove", str(g.x + x), str(g.y + y), "click", "1")
    else:
        viewer.keys(action)


@case("ending")
def esc_space_return_and_click_on_ende_end_the_program(h):
    palette = Palette(THREE)
    for label, actions in ENDINGS:
        files = h.folder(THREE)
        with h.run(files) as viewer:
            window = viewer.wait_window()
            viewer.wait_colour(window, THREE[0].colour, palette)
            viewer.activate(window)
            for action in actions:
                _act(viewer, window, action)
            status = viewer.wait_exit()
            assert status == 0, f"{label}: the program ended with status {status}"


@case("tab-cycle")
def tab_twice_brings_the_focus_back_to_the_scroll_bar(h):
    # Space does nothing on the scroll bar, so after two Tabs it must not end the program, and
    # the following Down must step to the next picture.
    files = h.folder(THREE)
    palette = Palette(THREE)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        viewer.wait_colour(window, THREE[0].colour, palette)
        viewer.activate(window)
        viewer.keys("Tab", "Tab", "space", "Down")
        viewer.wait_colour(window, THREE[1].colour, palette, why="after Tab, Tab, Space, Down")
        assert viewer.process.running(), "Space after two Tabs ended the program"


# The buttons that do nothing on the scroll bar: the right one, and the side ones (back, forward).
IDLE_BUTTONS = {"right": 3, "back": 8, "forward": 9}


@case("scrollbar-right-click")
def a_right_or_side_click_on_the_scroll_bar_opens_nothing_and_changes_nothing(h):
    files = h.folder(THREE)
    palette = Palette(THREE)
    with h.run(files) as viewer:
        window = viewer.wait_window()
        viewer.wait_maximised(window, viewer.session.work_area())
        viewer.wait_colour(window, THREE[0].colour, palette)
        viewer.activate(window)
        session = viewer.session
        g = viewer.geometry(window)

        def screen():
            time.sleep(0.5)  # hover effects, or a menu had one opened, are on the screen by now
            return list(session.display.screenshot(0, 0, session.width, session.height).rgb_rows())
        for y in (30, 200):  # on the track, below the thumb and further down
            session.run_tool("xdotool", "mousemove", str(g.x + 8), str(g.y + y))
            for name, button in IDLE_BUTTONS.items():
                before = screen()
                session.run_tool("xdotool", "click", str(button))
                assert screen() == before, \
                    f"a {name} click at {y} on the scroll bar changed the screen"
        viewer.keys("Down")  # the keys still reach the scroll bar, which is still at picture 1
        viewer.wait_colour(window, THREE[1].colour, palette, why="after Down")
