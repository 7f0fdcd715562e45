"""The same program under every desktop name: with a plain session bus (the one a desktop
session has, where D-Bus starts the accessibility bus on demand) and XDG_CURRENT_DESKTOP set as
GNOME, XFCE, MATE or KDE set it, or a platform theme asked for by name, the program loads no
platform theme, starts nothing on the bus, leaves no process behind, writes nothing and looks
exactly as it does with no desktop name. Also with no runtime folder (XDG_RUNTIME_DIR unset, as
after su, in a cron job or an ssh session): nothing printed, nothing created."""

import glob

from buses import PrivateSessionBus, describe_processes, processes_with
from colours import NAMED
from fixture import Picture, listing, listing_changes
from harness import case
from viewer import Palette

PICTURES = [
    Picture("first.bmp", 64, 48, NAMED[0], (2003, 2, 1)),
    Picture("second.bmp", 64, 48, NAMED[1], (2004, 2, 1)),
]
# (what the run is called, the variables set for it); the first is the one the others must look
# like. gtk3 is the theme that Qt loads for GTK-based desktops.
DESKTOPS = [
    ("no desktop name", {}),
    ("GNOME", {"XDG_CURRENT_DESKTOP": "GNOME"}),
    ("XFCE", {"XDG_CURRENT_DESKTOP": "XFCE"}),
    ("MATE", {"XDG_CURRENT_DESKTOP": "MATE"}),
    ("KDE", {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true"}),
    ("QT_QPA_PLATFORMTHEME=gtk3", {"QT_QPA_PLATFORMTHEME": "gtk3"}),
]
GTK_THEME_PLUGIN = "/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so"


def _bus_names(bus):
    """The well-known names on the bus besides its own: each a service someone started."""
    listed = bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.ListNames")
    names = {line.split('"')[1] for line in listed.splitlines() if '"' in line}
    return sorted(n for n in names if not n.startswith(":") and n != "org.freedesktop.DBus")


def _loaded_theme_plugins(pid):
    maps = open(f"/proc/{pid}/maps").read()
    return sorted({line.split("/")[-1] for line in maps.splitlines()
                   if "/platformthemes/" in line})


def _run(h, files, session, number, label, variables):
    """One run on a fresh plain session bus: returns the window's screenshot with the first
    picture, after checking that the run started, loaded, wrote and left nothing."""
    palette = Palette(PICTURES)
    bus = PrivateSessionBus(session, files.root / f"bus{number}")
    env = bus.env(files.program_env(session))
    env.update(variables)
    before = listing(files.watched_folders())
    with h.run(files, session, env=env) as viewer:
        window = viewer.wait_window()
        viewer.wait_maximised(window, session.work_area())
        viewer.wait_colour(window, PICTURES[0].colour, palette, why=f"({label})")
        viewer.activate(window)
        viewer.keys("Down")
        viewer.wait_colour(window, PICTURES[1].colour, palette, why=f"after Down ({label})")
        viewer.keys("Up")
        viewer.wait_colour(window, PICTURES[0].colour, palette, why=f"after Up ({label})")
        plugins = _loaded_theme_plugins(viewer.process.pid)
        assert not plugins, f"{label}: the program loaded the platform theme {plugins}"
        shot = list(viewer.screenshot(window).rgb_rows())
        viewer.keys("Escape")
        assert viewer.wait_exit() == 0, f"{label}: ended with a failure"
        started = _bus_names(bus)
        assert not started, f"{label}: services started on the session bus: {started}"
        # A service the bus starts has the bus's home; whatever the program started, its own.
        left = [pid for pid in processes_with("HOME", str(bus.folder)) if pid != bus.daemon.pid]
        left += processes_with("HOME", str(files.home))
        assert not left, f"{label}: processes still running:\n" + describe_processes(left)
        changes = listing_changes(before, listing(files.watched_folders()))
        assert not changes, f"{label}: the run changed files:\n" + "\n".join(changes)
        for stream in (viewer.process.stdout_path, viewer.process.stderr_path):
            printed = stream.read_text(errors="replace")
            assert not printed, f"{label}: the run printed to {stream.name}: {printed!r}"
    return shot


@case("desktop-names")
def every_desktop_name_gives_the_same_program(h):
    # Without Qt's GTK theme installed the case could not show that it is not loaded.
    assert glob.glob(GTK_THEME_PLUGIN), \
        f"Qt's GTK platform theme ({GTK_THEME_PLUGIN}, Debian qt6-gtk-platformtheme) is missing"
    files = h.folder(PICTURES)
    with h.session(files) as session:
        shots = [(label, _run(h, files, session, number, label, variables))
                 for number, (label, variables) in enumerate(DESKTOPS)]
    plain_label, plain = shots[0]
    for label, shot in shots[1:]:
        differ = sum(1 for a, b in zip(plain, shot) if a != b)
        assert shot == plain, f"{label}: {differ} rows of the window differ from {plain_label}"


@case("no-runtime-folder")
def without_a_runtime_folder_nothing_is_printed_or_created(h):
    files = h.folder(PICTURES)
    with h.session(files) as session:
        env = files.program_env(session)
        del env["XDG_RUNTIME_DIR"]
        palette = Palette(PICTURES)
        before = listing(files.watched_folders())
        with h.run(files, session, env=env) as viewer:
            window = viewer.wait_window()
            viewer.wait_maximised(window, session.work_area())
            viewer.wait_colour(window, PICTURES[0].colour, palette)
            viewer.wait_focus(window)
            viewer.keys("Down")
            viewer.wait_colour(window, PICTURES[1].colour, palette, why="after Down")
            session.run_tool("xdotool", "windowminimize", str(window))
            viewer.wait_colour(window, PICTURES[0].colour, palette, why="after minimising")
            viewer.wait_maximised(window, session.work_area())
            viewer.activate(window)
            viewer.keys("Escape")
            assert viewer.wait_exit() == 0
            changes = listing_changes(before, listing(files.watched_folders()))
            assert not changes, "the run changed files:\n" + "\n".join(changes)
            for stream in (viewer.process.stdout_path, viewer.process.stderr_path):
                printed = stream.read_text(errors="replace")
                assert not printed, f"the run printed to {stream.name}: {printed!r}"
