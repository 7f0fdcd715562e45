"""Private D-Bus buses for a case: a session bus of its own, and the accessibility bus that
assistive technology uses, launched on it as a desktop session does."""

from pathlib import Path

from xsession import wait_for

ACCESSIBILITY_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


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

    def client_pids(self):
        """The process ids of every client connected to the bus."""
        def call(method, *args):
            return self.session.run_tool(
                "dbus-send", f"--bus={self.address}", "--print-reply", "--type=method_call",
                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                f"org.freedesktop.DBus.{method}", *args)
        names = [line.split('"')[1] for line in call("ListNames").splitlines()
                 if '":' in line]
        pids = set()
        for name in names:
            try:
                reply = call("GetConnectionUnixProcessID", f"string:{name}")
            except RuntimeError as gone:  # a client that left meanwhile, such as dbus-send
                if "NameHasNoOwner" in str(gone):
                    continue
                raise
            pids.add(int(reply.split()[-1]))
        return pids

    def env(self, base):
        """`base` with this bus as the session bus."""
        env = dict(base)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return env


def start_accessibility_bus(session, bus):
    """Starts the accessibility bus on `bus`, enabled as when a screen reader runs, and waits
    until it announces itself on the X display (AT_SPI_BUS on the root window)."""
    env = bus.env(session.tool_env())
    env["HOME"] = str(bus.folder)
    env["GSETTINGS_BACKEND"] = "memory"
    env["XDG_RUNTIME_DIR"] = str(bus.folder)
    launcher = session.start("at-spi-bus-launcher", [
        ACCESSIBILITY_LAUNCHER, "--launch-immediately", "--a11y=1", "--screen-reader=1"], env)

    def probe():
        if not launcher.running():
            raise RuntimeError("at-spi-bus-launcher ended at start\n" + launcher.output())
        text = session.run_tool("xprop", "-root", "AT_SPI_BUS")
        return "unix:" in text, text.strip()
    wait_for("the accessibility bus", probe)
    return launcher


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
