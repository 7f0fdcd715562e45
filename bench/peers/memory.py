"""Peak resident memory (VmHWM) of a process, as the kernel counts it."""

import subprocess
import time
from pathlib import Path


def vm_hwm_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def peak_memory_kib(cmd):
    """A command's peak resident memory, read from /proc while it runs. (The rusage of a child
    of this script would count this script's own peak, which the child starts from.)"""
    child = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    peak = None
    while child.poll() is None:
        peak = max(peak or 0, vm_hwm_kib(child.pid) or 0)
        time.sleep(0.002)
    return peak or None
