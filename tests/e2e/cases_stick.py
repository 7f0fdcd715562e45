"""Started from a stick: desktops mount FAT sticks without execute bits, so a program file there
is started through the dynamic loader, and /proc/self/exe then names the loader. The program
must still show the pictures of its own folder."""

import os
import re
import subprocess

from colours import NAMED
from fixture import Picture
from harness import case
from viewer import Palette

PICTURES = [
    Picture("b.bmp", 40, 30, NAMED[0], (2011, 1, 1)),
    Picture("a.gif", 40, 30, NAMED[1], (2012, 1, 1)),
]


def _loader_of(program):
    """The dynamic loader that the program file names in its headers."""
    headers = subprocess.run(["readelf", "--program-headers", "--wide", str(program)],
                             capture_output=True, text=True, check=True).stdout
    found = re.search(r"Requesting program interpreter: (\S+)\]", headers)
    assert found, f"{program} names no dynamic loader"
    return found.group(1)


@case("started-through-the-loader")
def a_program_file_without_execute_bits_started_through_the_loader_shows_its_folder(h):
    files = h.folder(PICTURES)
    files.program.chmod(0o644)
    assert not os.access(files.program, os.X_OK), "the copy can still be run directly"
    loader = _loader_of(files.program)
    palette = Palette(PICTURES)
    # By a relative path from the folder above, as from a terminal opened beside the stick.
    argv = [loader, os.path.relpath(files.program, files.root)]
    with h.run(files, argv=argv) as viewer:
        exe = os.path.realpath(f"/proc/{viewer.process.pid}/exe")
        assert exe == os.path.realpath(loader), f"the process runs {exe}, not the loader"
        window = viewer.wait_window()
        viewer.activate(window)
        viewer.wait_colour(window, PICTURES[0].colour, palette, why="(the older picture)")
        viewer.keys("Down")
        viewer.wait_colour(window, PICTURES[1].colour, palette, why="(the newer picture)")
