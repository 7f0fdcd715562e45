"""The measurements of one viewer, each on a fresh start of it under the meter: a sweep of
"next" (and "back") presses through a folder, a start in the folder of many pictures, and held
keys in the held-key folder."""

import math

from memory import vm_hwm_kib
from meter import Meter, MeterError

# Upper bounds on waits, so that a viewer that hangs costs a bounded time.
STARTUP_TIMEOUT_MS = 30000
PRESS_TIMEOUT_MS = 10000
# A response ends after this much quiet. At startup nsxiv clears its window before it paints the
# picture, and a progressive 24-megapixel decode can take over a second on a busy machine. The
# viewers paint a key's response at once; damage that comes later is reported as late.
STARTUP_SETTLE_MS = 2500
KEYS_SETTLE_MS = 600
KEYS_GAP_MS = 500
# The held key: down for 2 s with a desktop's auto-repeat (the first repeat after 250 ms, then
# 30 a second), then up. The meter waits after the release until the screen is quiet and the
# viewer idle, since one that works off the presses may paint only once it is through them.
HOLD_MS = 2000
REPEAT_DELAY_MS = 250
REPEAT_RATE = 30
HOLD_SETTLE_MS = STARTUP_SETTLE_MS
HOLD_TIMEOUT_MS = 60000
# "next" presses in the held-key folder that time one display of its pictures.
DISPLAY_PRESSES = 3


def new_results():
    return {"startup": [], "hwm": [], "forward": [], "back": [], "held": [], "display": [],
            "check": None, "failed": None}


class Bench:
    """What every measurement needs: the meter program, the screen, the work folder."""

    def __init__(self, meter_program, screen, work):
        self.meter_program, self.screen, self.work = meter_program, screen, work
        self._env = screen.viewer_env()

    def start(self, viewer, folder):
        return Meter(self.meter_program, viewer.command(folder), folder, self._env,
                     self.work / f"meter-{viewer.name}.log", STARTUP_SETTLE_MS, KEYS_GAP_MS,
                     STARTUP_TIMEOUT_MS)


def _started(meter, what, got, first, note):
    """Whether the viewer started and painted; if not, the note says why, and a failure of the
    first attempt marks the whole measurement as failed."""
    if meter.error is None and meter.running():
        return True
    message = meter.error or "the viewer did not stay running"
    note.append(f"{what}: {message}")
    if first:
        got["failed"] = message
    return False


def measure_sweep(bench, viewer, folder, sweep, got, with_back, check_colours, note):
    """One sweep through a folder: start the viewer, read its peak memory once the first picture
    is painted, press "next" until the last picture (each press shows a file this process has not
    shown before), then optionally "back" to the first. Adds to `got`."""
    n_files = len(folder["entries"])
    what = f"sweep {sweep + 1}"
    try:
        with bench.start(viewer, folder["dir"]) as meter:
            try:
                if not _started(meter, what, got, sweep == 0, note):
                    return
                got["startup"].append(meter.startup)
                hwm = vm_hwm_kib(meter.pid)
                if hwm:
                    got["hwm"].append(hwm)
                presses = meter.keys(viewer.forward, n_files - 1, KEYS_SETTLE_MS, KEYS_GAP_MS,
                                     PRESS_TIMEOUT_MS)
                # press i shows picture i + 1 (0-based)
                got["forward"] += [(lat, i + 1) for i, lat in enumerate(presses) if lat is not None]
                if check_colours and got["check"] is None and None not in presses:
                    got["check"] = check_shown(bench, folder, n_files - 1, viewer.name)
                if with_back and meter.running():
                    presses = meter.keys(viewer.back, n_files - 1, KEYS_SETTLE_MS, KEYS_GAP_MS,
                                         PRESS_TIMEOUT_MS)
                    got["back"] += [(lat, n_files - 2 - i) for i, lat in enumerate(presses)
                                    if lat is not None]
            finally:
                note += [f"{what}: {n}" for n in meter.notes]
    except MeterError as error:
        note.append(f"{what}: {error}")


def check_shown(bench, folder, index, name):
    """Whether the screen shows generated picture `index`: the colour at the screen's centre must
    be close to that picture's and nearer to it than to any other's."""
    colour = bench.screen.centre_colour(save_as=bench.work / f"shot-{name}.png")
    distances = [math.dist(colour, e["colour"]) for e in folder["entries"]]
    nearest = distances.index(min(distances))
    expected = folder["entries"][index]["path"].name
    if nearest == index and distances[index] < 50:
        return f"right picture after the keys ({expected}, colour off by {distances[index]:.0f})"
    seen = ", ".join(f"{c:.0f}" for c in colour)
    return (f"WRONG picture after the keys: expected {expected}, the screen's centre has colour "
            f"({seen})")


def measure_start(bench, viewer, folder_c, i, got, note):
    """One start in the folder of many pictures, ended once the first paint is done."""
    what = f"start {i + 1}"
    try:
        with bench.start(viewer, folder_c["dir"]) as meter:
            if _started(meter, what, got, i == 0, note):
                got["startup"].append(meter.startup)
            note += [f"{what}: {n}" for n in meter.notes]
    except MeterError as error:
        note.append(f"{what}: {error}")


def measure_hold(bench, viewer, folder_h, i, got, note):
    """One held "next" key from the first picture, on a fresh start; then, on another fresh
    start, the time of single "next" presses, each showing a picture not shown before."""
    for what, action in ((f"hold {i + 1}", "hold"), (f"display {i + 1}", "display")):
        try:
            with bench.start(viewer, folder_h["dir"]) as meter:
                try:
                    if not _started(meter, what, got, i == 0, note):
                        return
                    if action == "hold":
                        held = meter.hold(viewer.forward, HOLD_MS, REPEAT_DELAY_MS,
                                          REPEAT_RATE, HOLD_SETTLE_MS, KEYS_GAP_MS,
                                          HOLD_TIMEOUT_MS)
                        if held is not None:
                            got["held"].append(held["latency_ms"])
                    else:
                        presses = meter.keys(viewer.forward, DISPLAY_PRESSES, KEYS_SETTLE_MS,
                                             KEYS_GAP_MS, PRESS_TIMEOUT_MS)
                        got["display"] += [(lat, j + 1) for j, lat in enumerate(presses)
                                           if lat is not None]
                finally:
                    note += [f"{what}: {n}" for n in meter.notes]
        except MeterError as error:
            note.append(f"{what}: {error}")
