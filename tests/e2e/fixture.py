"""A case's files: the picture folder with its copy of the program, a fresh home folder, and
listings of both to show that a run changed nothing."""

import os
import shutil
import stat
import time
from dataclasses import dataclass
from pathlib import Path

from pictures import picture_bytes


@dataclass(frozen=True)
class Picture:
    name: str
    width: int
    height: int
    colour: tuple
    mtime: tuple  # local (year, month, day, hour, minute, second)


def local_seconds(year, month, day, hour=12, minute=0, second=0):
    return time.mktime((year, month, day, hour, minute, second, 0, 0, -1))


def set_mtime(path, when):
    seconds = int(local_seconds(*when))
    os.utime(path, ns=(seconds * 10**9, seconds * 10**9))


class CaseFiles:
    """Under `root`: pictures/ (the program's folder), home/, runtime/, tmp/ and logs/."""

    def __init__(self, root, program):
        self.root = Path(root)
        self.pictures = self.root / "pictures"
        self.home = self.root / "home"
        self.runtime = self.root / "runtime"
        self.tmp = self.root / "tmp"
        self.logs = self.root / "logs"
        for folder in (self.pictures, self.home, self.tmp, self.logs):
            folder.mkdir(parents=True)
        self.runtime.mkdir(mode=0o700)
        self.program = self.pictures / "Lumenkranz"
        shutil.copy(program, self.program)

    def add(self, picture):
        path = self.pictures / picture.name
        path.write_bytes(picture_bytes(picture.name, picture.width, picture.height,
                                       picture.colour))
        set_mtime(path, picture.mtime)
        return path

    def add_file(self, name, content, when=(2020, 1, 1)):
        path = self.pictures / name
        path.write_bytes(content)
        set_mtime(path, when)
        return path

    def program_env(self, session):
        """The program's environment: this display and nothing of the caller's home."""
        env = session.tool_env()
        home = str(self.home)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": home + "/.config",
            "XDG_CACHE_HOME": home + "/.cache",
            "XDG_DATA_HOME": home + "/.local/share",
            "XDG_STATE_HOME": home + "/.local/state",
            "XDG_RUNTIME_DIR": str(self.runtime),
            "TMPDIR": str(self.tmp),
        })
        return env

    def watched_folders(self):
        return [self.pictures, self.home, self.runtime, self.tmp]


def listing(folders):
    """Every entry under the folders, with its kind, size, mode and modification time."""
    entries = {}
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(folder):
            for name in [""] + dirnames + filenames:
                path = os.path.join(dirpath, name) if name else dirpath
                if not name and dirpath != str(folder):
                    continue  # a subfolder is listed by its parent
                info = os.lstat(path)
                kind = "dir" if stat.S_ISDIR(info.st_mode) else (
                    "link" if stat.S_ISLNK(info.st_mode) else "file")
                size = 0 if kind == "dir" else info.st_size
                entries[path] = (kind, size, stat.S_IMODE(info.st_mode), info.st_mtime_ns)
    return entries


def listing_changes(before, after):
    """Lines describing what differs between two listings; empty when they are equal."""
    lines = []
    for path in sorted(set(before) | set(after)):
        if path not in before:
            lines.append(f"added   {path} {after[path]}")
        elif path not in after:
            lines.append(f"removed {path} {before[path]}")
        elif before[path] != after[path]:
            lines.append(f"changed {path} {before[path]} -> {after[path]}")
    return lines
