"""The decoding floor: djpeg's time for each picture at the reduced scale the viewer decodes at,
and at full scale, and djpeg's peak memory at that scale."""

import statistics
import subprocess
import time

from memory import peak_memory_kib
from pictures import decode_scale, upright_size


def time_command(cmd, repeats):
    """The times of `repeats` runs of a command, in ms."""
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        done = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=120)
        elapsed = (time.perf_counter() - t0) * 1000
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} failed: "
                               f"{done.stderr.decode(errors='replace').strip()}")
        times.append(elapsed)
    return times


def time_djpeg(entries, repeats):
    """Adds djpeg's times at the viewer's scale and at full scale to each picture's samples.
    Called before and after the viewers run, so that the floor sees the same spread of machine
    load."""
    for e in entries:
        width, height = upright_size(e["info"])
        e["m"] = decode_scale(width, height)
        path = str(e["path"])
        scaled = ["djpeg", "-scale", f"{e['m']}/8", "-outfile", "/dev/null", path]
        e["djpeg_scaled_kib"] = peak_memory_kib(scaled)  # also warms the file cache
        e.setdefault("djpeg_scaled_runs", []).extend(time_command(scaled, repeats))
        full = ["djpeg", "-outfile", "/dev/null", path]
        e.setdefault("djpeg_full_runs", []).extend(time_command(full, repeats))
        e["djpeg_scaled"] = statistics.median(e["djpeg_scaled_runs"])
        e["djpeg_full"] = statistics.median(e["djpeg_full_runs"])
