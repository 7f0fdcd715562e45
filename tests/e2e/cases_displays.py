"""Where the program shows itself: on a Wayland desktop through Xwayland, where it keeps its
task-bar hints and learns of minimising; and with no display at all, one line and a clean end."""

import subprocess

from colours import NAMED
from fixture import Picture
from harness import case
from wayland import WestonSession
from xrecord import PropertyWrites
from xsession import wait_for

ONE = [Picture("one.bmp", 64, 48, NAMED[0], (2011, 5, 1))]


def _x_tool(env, *argv):
    done = subprocess.run(argv, env={"PATH": env["PATH"], "DISPLAY": env["DISPLAY"]},
                          capture_output=True, text=True, timeout=30)
    return done.stdout if done.returncode == 0 else ""


@case("wayland")
def on_a_wayland_desktop_the_window_is_an_xwayland_client_off_the_task_bar(h):
    files = h.folder(ONE)
    with WestonSession(files.logs, files.runtime) as weston:
        env = weston.env()
        env["HOME"] = str(files.home)
        # Weston's window manager keeps only its own states in _NET_WM_STATE, so the hints are
        # seen as the program writes them.
        writes = PropertyWrites(weston.display_name, "_NET_WM_STATE")
        try:
            viewer = weston.start("Lumenkranz", [str(files.program)], env, cwd=str(files.root))

            def probe():
                code = viewer.popen.poll()
                assert code is None, f"the program ended with status {code}\n{viewer.output()}"
                found = _x_tool(env, "xdotool", "search", "--name", "^Lumenkranz$").split()
                return bool(found), found
            # Found on Xwayland's display: the window is an X11 client, not a Wayland one.
            window = int(wait_for("the window on Xwayland", probe, timeout=60)[-1])
            hints = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
            wait_for("the task-bar and pager hints",
                     lambda: (hints <= writes.atoms_written(window),
                              sorted(writes.atoms_written(window))))
        finally:
            writes.close()


@case("no-display")
def with_no_display_at_all_one_line_and_a_clean_end(h):
    files = h.folder(ONE)
    env = {"PATH": "/usr/bin:/bin", "HOME": str(files.home), "XDG_RUNTIME_DIR": str(files.runtime)}
    done = subprocess.run([str(files.program)], env=env, cwd=str(files.root), capture_output=True,
                          text=True, timeout=30)
    assert done.returncode > 0, f"ended with status {done.returncode} (a negative one: a signal)"
    lines = done.stderr.splitlines()
    assert len(lines) == 1 and lines[0].startswith("Lumenkranz: "), \
        f"standard error, not one line of the program's: {done.stderr!r}"
