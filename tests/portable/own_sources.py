#!/usr/bin/env python3
"""The portable file is built from the sources of the tree it is built in, whatever was built
before with the same cache: another clone or worktree whose build is newer than this tree's
files must not be what this tree's build prints.

The check copies the source tree, marks the copy's line for a missing display, dates every file
of the copy a day back (older than this tree's build) and builds the copy's portable file with
the same cache. That file must print the marked line.

Needs root and a built portable file (scripts/build-portable), whose cache makes the copy's build
take a minute or two; scripts/check-portable runs it. Usage: own_sources.py
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent.parent
MARKED_FILE = Path("host/ui/DisplayPlatform.cpp")
LINE = "Keine Anzeige gefunden"
MARKED_LINE = "Keine Anzeige gefunden (Kopie)"
A_DAY = 24 * 60 * 60


def copy_sources(target):
    """The source tree without its build folders (build*/), git data and caches."""
    def ignored(folder, names):
        skipped = {".git", ".cache", "__pycache__"}
        if Path(folder) == REPO:
            skipped |= {name for name in names
                        if name.startswith("build") and (REPO / name).is_dir()}
        return skipped & set(names)

    shutil.copytree(REPO, target, symlinks=True, ignore=ignored)


def mark(copy):
    path = copy / MARKED_FILE
    text = path.read_text()
    if text.count(LINE) != 1:
        raise SystemExit(f"own_sources.py: {MARKED_FILE} has {text.count(LINE)} times {LINE!r}, "
                         "not once")
    path.write_text(text.replace(LINE, MARKED_LINE))


def date_back(copy, when):
    for folder, _, names in os.walk(copy):
        for name in names:
            os.utime(Path(folder) / name, (when, when), follow_symlinks=False)


def main():
    if os.geteuid() != 0:
        print("own_sources.py must run as root")
        return 2
    with tempfile.TemporaryDirectory(prefix="lumenkranz-own-sources-") as scratch:
        copy = Path(scratch) / "clone"
        copy_sources(copy)
        mark(copy)
        date_back(copy, time.time() - A_DAY)
        env = dict(os.environ)
        env.pop("LUMENKRANZ_PRIVATE_MOUNTS", None)
        built = subprocess.run([str(copy / "scripts" / "build-portable")], env=env,
                               capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if built.returncode != 0:
            print(built.stderr)
            print("own sources: FAILED: the copy's portable build failed")
            return 1
        program = built.stdout.strip().splitlines()[-1]
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        shown = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60,
                               stdin=subprocess.DEVNULL)
    if MARKED_LINE not in shown.stderr:
        print(f"own sources: FAILED: the copy's file printed {shown.stderr.strip()!r}, not the "
              f"copy's {MARKED_LINE!r}: it was built from other sources than the copy's")
        return 1
    print("own sources: passed: the copy's file is built from the copy's sources")
    return 0


if __name__ == "__main__":
    sys.exit(main())
