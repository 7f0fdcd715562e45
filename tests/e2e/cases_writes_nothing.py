"""A run changes nothing, prints nothing and leaves nothing running: not the picture folder, not
the home folder, the runtime folder or the temporary folder it is given; with no session bus
address set, where the D-Bus library would autolaunch a bus (dbus-x11 installed), and with the
user's own session bus."""

import shutil

from buses import (ACCESSIBILITY_SERVICE, PrivateSessionBus, describe_processes,
                   processes_with)
from colours import NAMED
from fixture import Picture, listing, listing_changes
from harness import case
from viewer import Palette

PICTURES = [
    Picture("first.bmp", 64, 48, NAMED[0], (2003, 2, 1)),
    Picture("second.gif", 48, 64, NAMED[1], (2004, 2, 1)),
    Picture("third.dib", 64, 48, NAMED[2], (2006, 2, 1)),
]


def _a_full_run(h, bus):
    """A run that shows every picture and the placard of an undecodable file, minimises once
    and ends with Esc. `bus`: None (no session bus anywhere), "address" (the user's own bus in
    DBUS_SESSION_BUS_ADDRESS) or "runtime" (the variable unset, the bus socket in the runtime
    folder, as under a systemd user session)."""
    files = h.folder(PICTURES, files=[("broken.jpg", b"not a picture at all", (2005, 2, 1))])
    palette = Palette(PICTURES)
    with h.session(files) as session:
        env = files.program_env(session)
        session_bus = None
        if bus == "address":
            session_bus = PrivateSessionBus(session, files.root / "bus")
            env = session_bus.env(env)
        elif bus == "runtime":
            session_bus = PrivateSessionBus(session, files.runtime, socket_name="bus")
        before = listing(files.watched_folders())
        with h.run(files, session, env=env) as viewer:
            window = viewer.wait_window()
            viewer.wait_colour(window, PICTURES[0].colour, palette)
            if bus == "runtime":
                assert viewer.process.pid in session_bus.client_pids(), \
                    "the program is not on the bus of the runtime folder"
            viewer.activate(window)
            viewer.keys("Down")
            viewer.wait_colour(window, PICTURES[1].colour, palette)
            viewer.keys("Down", "Down")  # past the placard of broken.jpg
            viewer.wait_colour(window, PICTURES[2].colour, palette)
            session.run_tool("xdotool", "windowminimize", str(window))
            viewer.wait_colour(window, PICTURES[0].colour, palette, why="after minimising")
            viewer.wait_maximised(window, session.work_area())
            viewer.activate(window)
            viewer.keys("Escape")
            status = viewer.wait_exit()
            assert status == 0, f"ended with status {status}"
            changes = listing_changes(before, listing(files.watched_folders()))
            assert not changes, "the run changed files:\n" + "\n".join(changes)
            # Not even the placard's reason: that is written only when a developer asks for it.
            for stream in (viewer.process.stdout_path, viewer.process.stderr_path):
                printed = stream.read_text(errors="replace")
                assert not printed, f"the run printed to {stream.name}: {printed!r}"
            # Whatever the program started would have inherited its home folder.
            left = processes_with("HOME", str(files.home))
            assert not left, "processes of the run still running:\n" + describe_processes(left)
            # A service that the bus started for the program would have the bus's environment
            # instead: the accessibility bus launcher is the one a call could start.
            if session_bus is not None:
                assert not session_bus.has_owner(ACCESSIBILITY_SERVICE), \
                    "the run started the accessibility bus launcher"


@case("writes-nothing")
def a_run_without_a_session_bus_writes_nothing_and_leaves_nothing_running(h):
    # Without dbus-launch the case could not show that no bus is autolaunched.
    assert shutil.which("dbus-launch"), "dbus-launch (Debian dbus-x11) is not installed"
    _a_full_run(h, bus=None)


@case("writes-nothing-own-bus")
def a_run_on_the_users_session_bus_writes_nothing(h):
    _a_full_run(h, bus="address")


@case("writes-nothing-runtime-bus")
def a_run_takes_the_bus_of_the_runtime_folder_and_writes_nothing(h):
    _a_full_run(h, bus="runtime")
