"""The viewers compared: how each is started on a folder, and its "next" and "back" keys."""

import os
import shutil
from pathlib import Path

NAMES = ("Lumenkranz", "feh", "nsxiv")


class Viewer:
    def __init__(self, name, command, forward, back):
        self.name, self.command, self.forward, self.back = name, command, forward, back
        self.missing = None  # why this viewer cannot run at all
        self.program = None


def make_viewers(build_dir, wanted):
    program = Path(build_dir) / "Lumenkranz"
    viewers = {
        # the program shows the folder it lies in, so each folder gets a copy of it
        "Lumenkranz": Viewer("Lumenkranz", lambda folder: [str(folder / "Lumenkranz")],
                             "Down", "Up"),
        # feh's default order is the directory's; oldest first matches the others
        "feh": Viewer("feh", lambda folder: ["feh", "-F", "--sort", "mtime", "--reverse", "."],
                      "Right", "Left"),
        # nsxiv lists a folder's files by name, which is their age order here
        "nsxiv": Viewer("nsxiv", lambda folder: ["nsxiv", "-f", "."], "n", "p"),
    }
    chosen = []
    for name in wanted:
        viewer = viewers[name]
        if name == "Lumenkranz":
            if not program.is_file() or not os.access(program, os.X_OK):
                viewer.missing = f"not built ({program} missing)"
            viewer.program = program
        elif shutil.which(name) is None:
            viewer.missing = f"{name} not installed"
        chosen.append(viewer)
    return chosen


def place_program(viewers, folders):
    for viewer in viewers:
        if viewer.name == "Lumenkranz" and not viewer.missing:
            for folder in folders:
                shutil.copy2(viewer.program, folder / "Lumenkranz")
