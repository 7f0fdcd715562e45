"""A private X server (Xvfb) with a window manager (openbox unless told otherwise), and the
processes started on it.

Every process is started here and ended by its pid when the session closes, also when a test
fails or the harness is interrupted; each child also gets SIGTERM should the harness die.
"""

import ctypes
import os
import select
import signal
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

import window_managers
from xlib import Display

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


class Timeout(AssertionError):
    """A bounded wait ran out; the message says what was last seen."""


def wait_for(what, probe, timeout=20.0, interval=0.05):
    """Calls probe() until it returns (True, seen), then returns seen.

    probe() returns (ok, seen); seen describes what it saw, for the message when time runs out.
    """
    deadline = time.monotonic() + timeout
    while True:
        ok, seen = probe()
        if ok:
            return seen
        if time.monotonic() > deadline:
            raise Timeout(f"gave up waiting for {what}; last seen: {seen}")
        time.sleep(interval)


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def tool_path():
    return os.environ.get("PATH", "/usr/local/bin:/usr/bin:/bin")


class Process:
    """A started child process; its output goes to files kept for the failure report."""

    def __init__(self, name, argv, env, log_dir, cwd=None, pass_fds=()):
        self.name = name
        self.stdout_path = Path(log_dir) / f"{name}.out"
        self.stderr_path = Path(log_dir) / f"{name}.err"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.popen = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                          stdout=out, stderr=err, pass_fds=pass_fds,
                                          preexec_fn=_die_with_parent)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait_exit(self, timeout=20.0):
        """The exit status, once the process has ended by itself."""
        def probe():
            code = self.popen.poll()
            return code is not None, "still running" if code is None else f"exit status {code}"
        wait_for(f"{self.name} (pid {self.pid}) to end", probe, timeout)
        return self.popen.returncode

    def stop(self):
        if self.popen.poll() is None:
            os.kill(self.pid, signal.SIGTERM)
            try:
                self.popen.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.kill(self.pid, signal.SIGKILL)
                self.popen.wait()

    def output(self):
        def tail(path):
            return path.read_text(errors="replace")[-3000:] if path.exists() else ""
        return (f"--- {self.name} stdout ---\n{tail(self.stdout_path)}"
                f"--- {self.name} stderr ---\n{tail(self.stderr_path)}")


_OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <margins><top>0</top><bottom>{bottom}</bottom><left>0</left><right>0</right></margins>
  <desktops><number>1</number></desktops>
</openbox_config>
"""


@dataclass(frozen=True)
class Monitor:
    """A RandR monitor: its name, its rectangle on the screen, and whether it is the primary."""
    name: str
    x: int
    y: int
    width: int
    height: int
    primary: bool = False

    def randr_name(self):
        return ("*" if self.primary else "") + self.name

    def randr_geometry(self):
        # xrandr wants a physical size too: 96 pixels per inch.
        return (f"{self.width}/{round(self.width * 25.4 / 96)}x"
                f"{self.height}/{round(self.height * 25.4 / 96)}+{self.x}+{self.y}")


class ProcessGroup:
    """Processes started for one session, in `work_dir`, all ended by their pids on close()."""

    def __init__(self, work_dir):
        self.work_dir = Path(work_dir)
        self.processes = []

    def start(self, name, argv, env, cwd=None):
        process = Process(name, argv, env, self.work_dir, cwd)
        self.processes.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.processes):
            process.stop()
        self.processes = []


class XSession(ProcessGroup):
    """Xvfb on a free display number with a window manager on it: openbox, or one of
    window_managers.known().

    bottom_margin reserves rows at the bottom of the screen under openbox, as a panel would, so
    the work area that a maximised window fills is smaller than the screen. monitors splits the
    screen into RandR monitors before the window manager starts, as Monitor entries. work_dir
    takes the logs and the window manager's own home folder.
    """

    def __init__(self, work_dir, width=1024, height=768, bottom_margin=40,
                 window_manager="openbox", monitors=()):
        super().__init__(work_dir)
        self.width, self.height, self.bottom_margin = width, height, bottom_margin
        self.window_manager = window_manager
        self.monitors = list(monitors)
        self.display_name = None
        self.display = None

    def __enter__(self):
        try:
            self._start_server()
            self._set_monitors()
            self._start_window_manager()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        if self.display:
            self.display.close()
            self.display = None
        self.stop_all()

    def tool_env(self):
        """A clean environment for tools working on this display."""
        env = {"PATH": tool_path(), "DISPLAY": self.display_name}
        for keep in ("LANG", "TZ"):
            if keep in os.environ:
                env[keep] = os.environ[keep]
        return env

    def run_tool(self, *argv):
        """Runs a short X tool (xdotool, xprop, ...) on this display and returns its output."""
        done = subprocess.run(argv, env=self.tool_env(), capture_output=True, text=True,
                              timeout=30, preexec_fn=_die_with_parent)
        if done.returncode != 0:
            raise RuntimeError(
                f"{' '.join(argv)} failed ({done.returncode}): {done.stderr.strip()}")
        return done.stdout

    def work_area(self):
        """(left, top, width, height) of the work area that the window manager announces; the
        whole screen where it announces none."""
        text = self.run_tool("xprop", "-root", "-notype", "_NET_WORKAREA")
        if "=" not in text:
            return (0, 0, self.width, self.height)
        values = text.split("=", 1)[1].split(",")[:4]
        return tuple(int(v) for v in values)

    def _start_server(self):
        # Xvfb picks a free display number itself and writes it to the pipe.
        read_end, write_end = os.pipe()
        try:
            process = Process("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                       f"{self.width}x{self.height}x24", "-nolisten", "tcp"],
                              {"PATH": tool_path()}, self.work_dir, pass_fds=(write_end,))
            self.processes.append(process)
        finally:
            os.close(write_end)
        try:
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                left = max(0.0, deadline - time.monotonic())
                ready, _, _ = select.select([read_end], [], [], left)
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    raise Timeout("Xvfb did not report a display number\n" + process.output())
                number += chunk
        finally:
            os.close(read_end)
        self.display_name = ":" + number.decode().strip()
        self.display = Display(self.display_name)

    def _set_monitors(self):
        """Replaces the one monitor of the Xvfb screen by self.monitors. The first monitor takes
        the screen's output, so that the automatic monitor of that output goes away. The server
        keeps them while a client is connected: this session's own connection is."""
        if not self.monitors:
            return
        output = next(line.split()[0] for line in self.run_tool("xrandr", "--query").splitlines()
                      if " connected" in line)
        for number, monitor in enumerate(self.monitors):
            self.run_tool("xrandr", "--setmonitor", monitor.randr_name(), monitor.randr_geometry(),
                          output if number == 0 else "none")
        listed = self.run_tool("xrandr", "--listmonitors")
        if not listed.startswith(f"Monitors: {len(self.monitors)}"):
            raise RuntimeError(f"the monitors were not taken:\n{listed}")

    def _start_window_manager(self):
        if self.window_manager == "openbox":
            self._start_openbox()
        else:
            self._start_other_window_manager(self.window_manager)

    def _start_other_window_manager(self, name):
        home = self.work_dir / f"{name}-home"
        home.mkdir(mode=0o700)
        env = self.tool_env()
        env.update(window_managers.environment(name, str(home)))
        wm = self.start(name, window_managers.command(name, str(home)), env)

        def probe():
            if not wm.running():
                raise RuntimeError(f"{name} ended at start\n" + wm.output())
            text = self.run_tool("xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK")
            return "window id" in text, text.strip()
        wait_for(f"{name} to manage the screen", probe)

    def _start_openbox(self):
        home = self.work_dir / "openbox-home"
        home.mkdir()
        config = self.work_dir / "openbox-rc.xml"
        config.write_text(_OPENBOX_CONFIG.format(bottom=self.bottom_margin))
        env = self.tool_env()
        env["HOME"] = str(home)
        wm = self.start("openbox", ["openbox", "--config-file", str(config), "--sm-disable"], env)
        expected = (0, 0, self.width, self.height - self.bottom_margin)

        def probe():
            if not wm.running():
                raise RuntimeError("openbox ended at start\n" + wm.output())
            text = self.run_tool("xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK",
                                 "_NET_WORKAREA")
            try:
                ready = "window id" in text and self.work_area() == expected
            except (IndexError, ValueError):
                ready = False
            return ready, text.strip()
        wait_for("openbox to manage the screen", probe)
