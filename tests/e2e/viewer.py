"""Drives one run of the viewer on an X session: finds its window, reads its state and what it
shows, and sends synthetic input (XTest through xdotool)."""

from dataclasses import dataclass

from xsession import wait_for

TITLE = "Lumenkranz"
# A point of the window inside every picture of 4:3 or taller proportion, away from the controls.
SAMPLE = (120, 120)


@dataclass(frozen=True)
class Geometry:
    x: int
    y: int
    width: int
    height: int
    viewable: bool

    def rect(self):
        return (self.x, self.y, self.width, self.height)


def close_to(a, b, tolerance=3):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class Palette:
    """Names the colours of a case's pictures, so messages say which picture was seen."""

    def __init__(self, pictures):
        self.pictures = list(pictures)

    def name_of(self, colour):
        for picture in self.pictures:
            if close_to(colour, picture.colour):
                return f"{picture.name} {picture.colour}"
        return f"no picture's colour {colour}"


class Viewer:
    def __init__(self, session, files, env=None, argv=None):
        self.session = session
        self.files = files
        env = files.program_env(session) if env is None else env
        argv = [str(files.program)] if argv is None else argv
        self.process = session.start("Lumenkranz", argv, env, cwd=str(files.root))

    # --- windows -------------------------------------------------------------------------
    def visible_windows(self, title):
        try:
            out = self.session.run_tool("xdotool", "search", "--onlyvisible", "--name",
                                        f"^{title}$")
        except RuntimeError:
            return []  # xdotool reports "none found" as a failure
        return [int(w) for w in out.split()]

    def assert_running(self):
        code = self.process.popen.poll()
        assert code is None, f"the program has ended, with status {code}"

    def wait_window(self, title=TITLE):
        """The one visible window with this title, once there is one."""
        def probe():
            self.assert_running()
            found = self.visible_windows(title)
            return len(found) == 1, f"visible windows titled {title!r}: {found}"
        wait_for(f"a visible window titled {title!r}", probe)
        return self.visible_windows(title)[0]

    def geometry(self, window):
        out = self.session.run_tool("xwininfo", "-id", str(window))
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return Geometry(int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                        int(values["Width"]), int(values["Height"]),
                        values["Map State"] == "IsViewable")

    def wm_state(self, window):
        """The atoms of the window's _NET_WM_STATE, without the prefix _NET_WM_STATE_."""
        out = self.session.run_tool("xprop", "-id", str(window), "-notype", "_NET_WM_STATE")
        _, _, value = out.partition("=")
        return {atom.strip().replace("_NET_WM_STATE_", "") for atom in value.split(",")
                if atom.strip()}

    def property_text(self, window, name):
        return self.session.run_tool("xprop", "-id", str(window), "-notype", name).strip()

    def focused_window(self):
        return int(self.session.run_tool("xdotool", "getwindowfocus").strip())

    def wait_focus(self, window):
        def probe():
            focused = self.focused_window()
            return focused == window, f"the focus on window {focused:#x}"
        wait_for(f"window {window:#x} to get the keyboard focus", probe)

    def activate(self, window):
        """Gives the window the keyboard focus through the window manager, as a user would, and
        waits until it has it. Cases about something else use this, so that they do not hang on
        whether the window took the focus by itself, which the case "window" checks."""
        self.session.run_tool("xdotool", "windowactivate", str(window))
        self.wait_focus(window)

    def wait_maximised(self, window, work_area):
        """Waits until the window is viewable, maximised and covers the work area."""
        def probe():
            geometry = self.geometry(window)
            state = self.wm_state(window)
            ok = (geometry.viewable and {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= state
                  and "HIDDEN" not in state and geometry.rect() == work_area)
            return ok, f"{geometry}, state {sorted(state)}, work area {work_area}"
        wait_for(f"window {window} to be shown maximised", probe)
        return self.geometry(window)

    # --- what is on the screen -----------------------------------------------------------------
    def screenshot(self, window):
        g = self.geometry(window)
        return self.session.display.screenshot(g.x, g.y, g.width, g.height)

    def colour_at(self, window, x, y):
        """The colour at (x, y) of the window."""
        g = self.geometry(window)
        return self.session.display.screenshot(g.x + x, g.y + y, 1, 1).pixel(g.x + x, g.y + y)

    def wait_colour(self, window, colour, palette, point=SAMPLE, why=""):
        """Waits until the window shows `colour` at `point`."""
        def probe():
            self.assert_running()
            seen = self.colour_at(window, *point)
            return close_to(seen, colour), f"{palette.name_of(seen)} at {point} of the window"
        wait_for(f"{palette.name_of(colour)} at {point} {why}".rstrip(), probe)

    # --- input ---------------------------------------------------------------------------------
    def keys(self, *names):
        self.session.run_tool("xdotool", "key", "--delay", "40", *names)

    def wait_exit(self):
        return self.process.wait_exit()
