#!/usr/bin/env python3
"""What scripts/build-portable says when it cannot build: not root, no debootstrap, a full disk,
no access to Debian's archive. Each case must end at once with a message that names what is
missing, leave no mount behind, and change nothing but the cache folder it was given.

Needs root (the cases mount small file systems for the cache) and the portable build's tools
(scripts/install-deps --portable); scripts/check-portable runs it. Usage: bad_input.py
"""

import contextlib
import os
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent.parent
SCRIPT = REPO / "scripts" / "build-portable"
NOBODY = 65534
# A proxy on a port where nothing listens: every request to the archive fails at once.
DEAD_PROXY = "http://127.0.0.1:9"


@contextlib.contextmanager
def cache_of(size):
    """A fresh cache folder on a file system of `size` (tmpfs takes memory only for its files)."""
    with tempfile.TemporaryDirectory(prefix="lumenkranz-bad-input-") as folder:
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "none", folder], check=True)
        try:
            yield Path(folder)
        finally:
            subprocess.run(["umount", folder], check=True)


def run(env_changes, user=None):
    env = dict(os.environ, **env_changes)
    env.pop("LUMENKRANZ_PRIVATE_MOUNTS", None)
    argv = [str(SCRIPT)]
    if user is not None:
        argv = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + argv
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=120,
                          stdin=subprocess.DEVNULL)


def mounts_under(folder):
    return [line for line in Path("/proc/mounts").read_text().splitlines()
            if f" {folder}/" in line]


def check(name, done, status, message, cache=None):
    problems = []
    if done.returncode != status:
        problems.append(f"status {done.returncode}, not {status}")
    if message not in done.stderr:
        problems.append(f"no {message!r} in what it printed")
    if done.stdout.strip():
        problems.append(f"a result on standard output: {done.stdout.strip()!r}")
    if cache is not None:
        if mounts_under(cache):
            problems.append(f"mounts left: {mounts_under(cache)}")
        left = sorted(p.name for p in cache.iterdir()) if cache.exists() else []
        if any(name not in ("lock",) for name in left):
            problems.append(f"it left {left} in the cache")
    verdict = "FAILED: " + "; ".join(problems) if problems else "passed"
    print(f"{name}: {verdict}\n    {done.stderr.strip()}", flush=True)
    return not problems


def main():
    if os.geteuid() != 0:
        print("bad_input.py must run as root")
        return 2
    results = [check("not root", run({}, user=NOBODY), 2, "must run as root")]
    # /usr/sbin and /sbin hold debootstrap and chroot.
    results.append(check("no debootstrap", run({"PATH": "/usr/bin:/bin"}), 1,
                         "debootstrap is missing: scripts/install-deps --portable installs it"))
    with cache_of("64m") as cache:
        results.append(check("full disk", run({"LUMENKRANZ_PORTABLE_CACHE": str(cache)}), 1,
                             "the disk is full", cache))
    with cache_of("5g") as cache:
        done = run({"LUMENKRANZ_PORTABLE_CACHE": str(cache), "http_proxy": DEAD_PROXY})
        results.append(check("no archive", done, 1, "no access to Debian's archive", cache))
    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
