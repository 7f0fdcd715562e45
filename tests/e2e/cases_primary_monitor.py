"""With two monitors side by side, the window opens maximised on the primary one, wherever the
pointer is, and comes back there after each minimise."""

from colours import NAMED
from fixture import Picture
from harness import case
from viewer import Palette
from xsession import Monitor

TWO = [
    Picture("one.bmp", 64, 48, NAMED[0], (2011, 5, 1)),
    Picture("two.bmp", 64, 48, NAMED[1], (2012, 5, 1)),
]
WIDTH, HEIGHT = 800, 600
# (which monitor is the primary, where the pointer is when the program starts)
LAYOUTS = [("right", "left"), ("left", "right")]


def _monitors(primary):
    return [Monitor("left", 0, 0, WIDTH, HEIGHT, primary == "left"),
            Monitor("right", WIDTH, 0, WIDTH, HEIGHT, primary == "right")]


def _inside(area, monitor):
    """The part of the work area `area` (left, top, width, height) on `monitor`."""
    left, top = max(area[0], monitor.x), max(area[1], monitor.y)
    right = min(area[0] + area[2], monitor.x + monitor.width)
    bottom = min(area[1] + area[3], monitor.y + monitor.height)
    return (left, top, right - left, bottom - top)


@case("primary-monitor")
def the_window_opens_and_comes_back_maximised_on_the_primary_monitor(h):
    palette = Palette(TWO)
    for primary, pointer in LAYOUTS:
        monitors = _monitors(primary)
        files = h.folder(TWO)
        with h.session(files, width=2 * WIDTH, height=HEIGHT, monitors=monitors) as session:
            under_pointer = next(m for m in monitors if m.name == pointer)
            session.run_tool("xdotool", "mousemove", str(under_pointer.x + 100),
                             str(under_pointer.y + 100))
            with h.run(files, session) as viewer:
                window = viewer.wait_window()
                on_primary = _inside(session.work_area(), next(m for m in monitors if m.primary))
                why = f"(primary {primary}, pointer on the {pointer} monitor)"
                viewer.wait_maximised(window, on_primary)
                viewer.wait_colour(window, TWO[0].colour, palette, why=why)
                for minimise in (1, 2):
                    session.run_tool("xdotool", "windowminimize", str(window))
                    viewer.wait_colour(window, TWO[minimise % 2].colour, palette,
                                       why=f"after minimise {minimise} {why}")
                    viewer.wait_maximised(window, on_primary)
