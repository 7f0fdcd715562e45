"""A Wayland compositor for a case: Weston's headless back-end with Xwayland, as a Wayland
desktop has it, with its processes ended when the case ends."""

import re
from pathlib import Path

from xsession import ProcessGroup, Timeout, tool_path, wait_for


class WestonSession(ProcessGroup):
    """Weston on a socket of its own in `runtime_dir`, with Xwayland on a free display."""

    def __init__(self, work_dir, runtime_dir, socket="lumenkranz-wayland"):
        super().__init__(work_dir)
        self.runtime_dir = Path(runtime_dir)
        self.socket = socket
        self.display_name = None

    def __enter__(self):
        log = self.work_dir / "weston.log"
        env = {"PATH": tool_path(), "XDG_RUNTIME_DIR": str(self.runtime_dir),
               "HOME": str(self.work_dir)}
        weston = self.start("weston", ["weston", "--backend=headless-backend.so", "--use-pixman",
                                       "--xwayland", f"--socket={self.socket}", f"--log={log}",
                                       "--width=1024", "--height=768"], env)
        try:
            self.display_name = wait_for("Weston's Xwayland display", lambda: self._listening(
                weston, log))
        except BaseException:
            self.close()
            raise
        return self

    def _listening(self, weston, log):
        if not weston.running():
            raise Timeout("weston ended at start\n" + weston.output())
        text = log.read_text(errors="replace") if log.exists() else ""
        found = re.search(r"xserver listening on display (:\d+)", text)
        return found is not None, found.group(1) if found else text[-500:]

    def __exit__(self, *_):
        self.close()

    def close(self):
        self.stop_all()

    def env(self):
        """A program's view of this desktop: both displays, as on a Wayland desktop."""
        return {"PATH": tool_path(), "WAYLAND_DISPLAY": self.socket,
                "DISPLAY": self.display_name, "XDG_RUNTIME_DIR": str(self.runtime_dir)}
