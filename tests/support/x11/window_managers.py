"""Window managers of Debian that the end-to-end tests run the program under, besides openbox:
how each is started on a private display, with a home of its own so that nothing of the user's
is read or written."""

import os
import shutil

# Each entry: the command, and extra environment. Every one is started with --replace or its
# like where it has one, and without a session manager.
_COMMANDS = {
    "metacity": ["metacity", "--replace", "--sm-disable"],
    "marco": ["marco", "--replace", "--sm-disable"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "xfwm4": ["xfwm4", "--replace", "--compositor=off", "--sm-client-disable"],
    "fluxbox": ["fluxbox", "-no-slit", "-no-toolbar"],
    "icewm": ["icewm", "--replace"],
    "kwin_x11": ["kwin_x11", "--replace"],
    "i3": ["i3"],
}

# Window managers that need a session bus of their own to start; they get a private one.
_NEEDS_BUS = {"mutter", "kwin_x11", "xfwm4"}

_I3_CONFIG = "# nothing but the defaults\n"


def known():
    return sorted(_COMMANDS)


def command(name, home):
    """The command line that starts window manager `name` with `home` as its home folder."""
    argv = list(_COMMANDS[name])
    if name == "i3":
        config = os.path.join(home, "i3-config")
        with open(config, "w") as out:
            out.write(_I3_CONFIG)
        argv += ["-c", config]
    if name in _NEEDS_BUS and shutil.which("dbus-run-session"):
        argv = ["dbus-run-session", "--"] + argv
    return argv


def environment(name, home):
    """What window manager `name` gets in its environment besides the display and PATH."""
    return {
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_RUNTIME_DIR": home,
        # Settings in memory only: no dconf database is written.
        "GSETTINGS_BACKEND": "memory",
    }
