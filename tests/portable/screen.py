"""What the portable file's checks read off the screen: the program's window and its pixels."""

from xsession import wait_for

TITLE = "Lumenkranz"


def find_window(session, process, timeout=30):
    """The one visible window titled like the program, once there is one; fails as soon as the
    program has ended."""
    def probe():
        code = process.popen.poll()
        assert code is None, f"the program ended with status {code}\n{process.output()}"
        try:
            found = session.run_tool("xdotool", "search", "--onlyvisible", "--name",
                                     f"^{TITLE}$").split()
        except RuntimeError:
            found = []  # xdotool reports "none found" as a failure
        return len(found) == 1, found
    return int(wait_for("the program's window", probe, timeout=timeout)[0])


def window_rect(session, window):
    """(x, y, width, height) of the window on the screen."""
    text = session.run_tool("xdotool", "getwindowgeometry", "--shell", str(window))
    values = dict(line.split("=", 1) for line in text.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def window_shot(session, window):
    """A screenshot of the window."""
    return session.display.screenshot(*window_rect(session, window))
