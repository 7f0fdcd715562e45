"""Private D-Bus buses for a case: a session bus of its own, and the accessibility bus that
assistive technology uses, launched on it as a desktop session does."""

from pathlib import Path

from xsession import wait_for

ACCESSIBILITY_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# The session bus name of the launcher, which D-Bus starts on demand for a call to it.
ACCESSIBILITY_SERVICE = "org.a11y.Bus"


class PrivateSessionBus:
    """A dbus-daemon for one case, listening in `folder`; ended with the X session."""

    def __init__(self, session, folder, socket_name="session-bus"):
        self.folder = Path(folder)
        self.folder.mkdir(mode=0o700, exist_ok=True)
        self.session = session
        socket = self.folder / socket_name
        self.address = f"unix:path={socket}"
        env = session.tool_env()
        env["HOME"] = str(self.folder)
        self.daemon = session.start("dbus-daemon", [
            "dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={self.address}"],
            env)

        def probe():
            if not self.daemon.running():
                raise RuntimeError("dbus-daemon ended at start\n" + self.daemon.output())
            return socket.exists(), f"no socket {socket} yet"
        wait_for("the private session bus", probe)

    def call(self, destination, path, method, *args):
        """Calls `method` on the bus with dbus-send and returns the printed reply."""
        return self.session.run_tool("dbus-send", f"--bus={self.address}", "--print-reply",
                                     "--type=method_call", f"--dest={destination}", path, method,
                                     *args)

    def _call_bus(self, method, *args):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                         f"org.freedesktop.DBus.{method}", *args)

    def client_pids(self):
        """The process ids of every client connected to the bus."""
        names = [line.split('"')[1] for line in self._call_bus("ListNames").splitlines()
                 if '":' in line]
        pids = set()
        for name in names:
            try:
                reply = self._call_bus("GetConnectionUnixProcessID", f"string:{name}")
            except RuntimeError as gone:  # a client that left meanwhile, such as dbus-send
                if "NameHasNoOwner" in str(gone):
                    continue
                raise
            pids.add(int(reply.split()[-1]))
        return pids

    def has_owner(self, name):
        """Whether some client owns `name` on the bus, without starting a service for it."""
        return self._call_bus("NameHasOwner", f"string:{name}").split()[-1] == "true"

    def env(self, base):
        """`base` with this bus as the session bus."""
        env = dict(base)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return env


def start_accessibility_bus(session, bus, screen_reader=True, launch_immediately=True):
    """Starts the accessibility bus launcher on `bus`, as a desktop session does: enabled as when
    a screen reader runs, or with no screen reader yet. With launch_immediately the bus itself
    runs at once and announces itself on the X display (AT_SPI_BUS on the root window), as under
    GNOME; otherwise it starts when a screen reader first asks for its address. Waits until the
    launcher is ready."""
    env = bus.env(session.tool_env())
    env["HOME"] = str(bus.folder)
    env["GSETTINGS_BACKEND"] = "memory"
    env["XDG_RUNTIME_DIR"] = str(bus.folder)
    enabled = int(screen_reader)
    argv = [ACCESSIBILITY_LAUNCHER] + (["--launch-immediately"] if launch_immediately else [])
    launcher = session.start("at-spi-bus-launcher",
                             argv + [f"--a11y={enabled}", f"--screen-reader={enabled}"], env)

    def probe():
        if not launcher.running():
            raise RuntimeError("at-spi-bus-launcher ended at start\n" + launcher.output())
        if launch_immediately:
            text = session.run_tool("xprop", "-root", "AT_SPI_BUS")
            return "unix:" in text, text.strip()
        return bus.has_owner(ACCESSIBILITY_SERVICE), f"no owner of {ACCESSIBILITY_SERVICE} yet"
    wait_for("the accessibility bus", probe)
    return launcher


def enable_screen_reader(bus):
    """Says on `bus` what a screen reader says when it starts: ScreenReaderEnabled is true."""
    bus.call(ACCESSIBILITY_SERVICE, "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
             "string:org.a11y.Status", "string:ScreenReaderEnabled", "variant:boolean:true")


def processes_with(variable, value):
    """Pids of the processes whose environment holds variable=value (those this user may read)."""
    wanted = f"{variable}={value}".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            environ = (entry / "environ").read_bytes()
        except OSError:
            continue  # gone, or not ours
        if wanted in environ.split(b"\0"):
            found.append(int(entry.name))
    return sorted(found)


def describe_processes(pids):
    lines = []
    for pid in pids:
        try:
            command = Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode()
        except OSError:
            command = "(gone)"
        lines.append(f"{pid}: {command.strip()}")
    return "\n".join(lines)
