"""Drives the key-to-paint meter (bench/latency, built as paint_meter): one meter for each start
of a viewer. The meter starts the viewer, measures its first paint, then takes commands on its
standard input and answers each with lines that end with "done"; the viewer ends with it."""

import os
import selectors
import subprocess
import time

# What an answer may take beyond the meter's own time limits before the meter counts as hung.
_SLACK_S = 30


class MeterError(RuntimeError):
    pass


class Meter:
    """One start of a viewer under the meter; ended by close() (also as a context manager).

    After the start: `startup` (ms to the last damage of the first paint) or `error`, `pid`
    and `window` of the viewer. `notes` gathers what a report should mention: damage that came
    after a response was closed, failed presses, the viewer's end."""

    def __init__(self, program, argv, cwd, env, log_path, settle_ms, gap_ms, timeout_ms):
        self.notes = []
        self.pid = self.window = self.startup = self.error = self.exited = None
        with open(log_path, "ab") as log:
            self._popen = subprocess.Popen(
                [str(program), "--settle", str(settle_ms), "--gap", str(gap_ms),
                 "--timeout", str(timeout_ms), "--"] + list(argv),
                cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
        self._pending = b""
        self._closing = False
        try:
            lines = self._answer((timeout_ms + settle_ms + gap_ms) / 1000)
        except BaseException:
            self._kill()
            self._popen.stdout.close()
            raise
        for f in lines:
            if f[0] == "pid":
                self.pid = int(f[1])
            elif f[0] == "window":
                self.window = f[1]
            elif f[:2] == ["startup", "latency_ms"]:
                self.startup = float(f[2])
            elif f[:2] == ["startup", "error"]:
                self.error = " ".join(f[2:])
        if self.startup is None and self.error is None:
            self.error = "no answer from the meter"

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def running(self):
        return self.exited is None and self._popen.poll() is None

    def keys(self, key, count, settle_ms, gap_ms, timeout_ms):
        """`count` presses of `key`; the latency in ms of each, None where it failed."""
        lines = self._command(f"keys {key} {count} settle={settle_ms} gap={gap_ms} "
                              f"timeout={timeout_ms}",
                              count * (timeout_ms + settle_ms + 2 * gap_ms) / 1000)
        results = [None] * count
        for f in lines:
            if f[0] == "press" and f[2] == "latency_ms":
                results[int(f[1]) - 1] = float(f[3])
            elif f[0] == "press":
                self.notes.append(f"press {key} #{f[1]}: {' '.join(f[2:])}")
        return results

    def hold(self, key, hold_ms, delay_ms, rate, settle_ms, gap_ms, timeout_ms):
        """`key` held for `hold_ms` with the server's auto-repeat at `delay_ms` and `rate` per
        second. The meter's figures by name (latency_ms: from the release to the last damage;
        events_after, events_during: damage reports after the release and while the key was
        down), or None when the hold failed."""
        lines = self._command(f"hold {key} {hold_ms} delay={delay_ms} rate={rate} "
                              f"settle={settle_ms} gap={gap_ms} timeout={timeout_ms}",
                              (hold_ms + timeout_ms + settle_ms + 2 * gap_ms) / 1000)
        for f in lines:
            if f[:2] == ["hold", "latency_ms"]:
                return {name: float(value) for name, value in zip(f[1::2], f[2::2])}
            if f[0] == "hold":
                self.notes.append(f"hold {key}: {' '.join(f[1:])}")
        return None

    def close(self):
        """Ends the viewer and the meter."""
        self._closing = True
        if self._popen.poll() is None:
            try:
                self._popen.stdin.write(b"quit\n")
                self._popen.stdin.close()
                self._answer(15)
                self._popen.wait(10)
            except (OSError, MeterError, subprocess.TimeoutExpired):
                self._kill()
        self._popen.stdout.close()

    def _command(self, line, bound_s):
        if not self.running():
            raise MeterError(f"the viewer is not running ({self.exited or 'meter ended'})")
        self._popen.stdin.write(line.encode() + b"\n")
        self._popen.stdin.flush()
        return self._answer(bound_s)

    def _answer(self, bound_s):
        """The lines of one answer, split into words, up to its "done"; the lines every answer
        may hold (late damage, errors, the viewer's end) go to the notes on the way."""
        deadline = time.monotonic() + bound_s + _SLACK_S
        lines = []
        with selectors.DefaultSelector() as selector:
            selector.register(self._popen.stdout, selectors.EVENT_READ)
            while True:
                while b"\n" in self._pending:
                    raw, self._pending = self._pending.split(b"\n", 1)
                    words = raw.decode(errors="replace").split()
                    if words == ["done"]:
                        return lines
                    if words:
                        self._note(words)
                        lines.append(words)
                left = deadline - time.monotonic()
                if left <= 0 or not selector.select(left):
                    self._kill()
                    raise MeterError("the meter did not answer in time")
                chunk = os.read(self._popen.stdout.fileno(), 65536)
                if not chunk:
                    raise MeterError("the meter ended: " + " / ".join(" ".join(f) for f in lines))
                self._pending += chunk

    def _note(self, words):
        if words[0] == "late":
            self.notes.append("late damage: " + " ".join(words[1:]))
        elif words[0] == "exited":
            self.exited = " ".join(words[1:])
            if not self._closing:
                self.notes.append(f"the viewer ended by itself ({self.exited})")
        elif words[0] == "error":
            self.notes.append("meter: " + " ".join(words[1:]))

    def _kill(self):
        if self._popen.poll() is None:
            self._popen.kill()  # the viewer, its child, ends with it
            self._popen.wait()
