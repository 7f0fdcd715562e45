#!/usr/bin/env python3
"""Shows pictures with the portable program file inside a minimal Debian tree, as a user who
copied it there would: the program runs in the tree (chroot, as an unprivileged user), the X
server and window manager run outside it, and the checks look at the screen from outside.

In a folder of a BMP, a progressive JPEG with an embedded profile and a GIF, it checks that
they show in time order, that Down steps, that the window has its title and icon, and that Esc
ends the program with status 0, printing nothing.

Usage: travel.py --tree TREE --program FILE [--no-fonts]
The tree must have /proc and /dev mounted and the host's /tmp/.X11-unix bound in (check-portable
does that); --no-fonts says that it holds no font at all, and then the program may print Qt's
notes about that, but must still show the pictures and end cleanly.
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent / "e2e"), str(HERE.parent / "support" / "x11")]

from fixture import set_mtime  # noqa: E402
from jpegs import cjpeg_bytes, solid  # noqa: E402
from pictures import bmp_bytes, gif_bytes  # noqa: E402
from screen import find_window, window_rect  # noqa: E402
from viewer import SAMPLE, close_to  # noqa: E402
from xsession import XSession, wait_for  # noqa: E402

# sRGB with its red and green primaries swapped (Debian colord-data): a picture that embeds it is
# shown with red and green exchanged, which proves that its profile was applied.
SWAPPED = Path("/usr/share/color/icc/colord/SwappedRedAndGreen.icc")
NOBODY = 65534
HOME = "/home/reisende"
FOLDER = HOME + "/Bilder"
RUNTIME = f"/run/user/{NOBODY}"

BMP_COLOUR = (200, 40, 40)
JPEG_COLOUR = (230, 20, 20)
GIF_COLOUR = (40, 70, 200)


def _make_folder(tree, program):
    """The picture folder in the tree; the pictures in time order, with what each shows."""
    folder = Path(tree + FOLDER)
    shutil.rmtree(Path(tree + HOME), ignore_errors=True)
    folder.mkdir(parents=True)
    os.chown(Path(tree + HOME), NOBODY, NOBODY)
    runtime = Path(tree + RUNTIME)
    shutil.rmtree(runtime, ignore_errors=True)
    runtime.mkdir(parents=True, mode=0o700)
    os.chown(runtime, NOBODY, NOBODY)
    shutil.copy(program, folder / "Lumenkranz")
    swapped = (JPEG_COLOUR[1], JPEG_COLOUR[0], JPEG_COLOUR[2])
    pictures = [
        ("alt.bmp", bmp_bytes(64, 48, BMP_COLOUR), (2011, 5, 1), BMP_COLOUR),
        ("mitte.jpg", cjpeg_bytes(64, 48, solid(64, 48, JPEG_COLOUR), progressive=True,
                                  icc=SWAPPED), (2012, 5, 1), swapped),
        ("neu.gif", gif_bytes(64, 48, GIF_COLOUR), (2013, 5, 1), GIF_COLOUR),
    ]
    for name, content, when, _ in pictures:
        (folder / name).write_bytes(content)
        set_mtime(folder / name, when)
    return [(name, shown) for name, _, _, shown in pictures]


def _colour_at(session, window, point):
    x, y, _, _ = window_rect(session, window)
    x, y = x + point[0], y + point[1]
    return session.display.screenshot(x, y, 1, 1).pixel(x, y)


def _wait_shown(session, window, name, colour):
    def probe():
        seen = _colour_at(session, window, SAMPLE)
        return close_to(seen, colour, tolerance=12), seen
    wait_for(f"{name} shown as {colour}", probe)


def _check(tree, program, fonts, work):
    pictures = _make_folder(tree, program)
    with XSession(work) as session:
        env = ["DISPLAY=" + session.display_name, "HOME=" + HOME, "XDG_RUNTIME_DIR=" + RUNTIME,
               "LANG=C.UTF-8", "PATH=/usr/bin:/bin"]
        argv = ["chroot", f"--userspec={NOBODY}:{NOBODY}", tree, "/usr/bin/env", "-i", *env,
                FOLDER + "/Lumenkranz"]
        viewer = session.start("Lumenkranz", argv, {"PATH": os.environ["PATH"]})
        window = find_window(session, viewer)
        for prop in ("WM_NAME", "_NET_WM_NAME"):
            assert session.display.text_property(window, prop) == "Lumenkranz", \
                f"the window's {prop} is not the program's name"
        icon = session.run_tool("xprop", "-id", str(window), "-notype", "_NET_WM_ICON")
        assert "Icon (" in icon, f"the window has no icon: {icon.strip()}"
        session.run_tool("xdotool", "windowactivate", "--sync", str(window))
        for number, (name, colour) in enumerate(pictures):
            if number:
                session.run_tool("xdotool", "key", "Down")
            _wait_shown(session, window, name, colour)
            print(f"shown: {name}", flush=True)
        session.run_tool("xdotool", "key", "Escape")
        status = viewer.wait_exit()
        assert status == 0, f"Esc ended the program with status {status}\n{viewer.output()}"
        printed = viewer.stdout_path.read_bytes() + viewer.stderr_path.read_bytes()
        if fonts:
            assert not printed, f"the program printed:\n{printed.decode(errors='replace')}"
        elif printed:
            print(f"printed without fonts:\n{printed.decode(errors='replace')}", flush=True)
    print("Esc ended it with status 0" + (", printing nothing" if fonts else ""), flush=True)


def _end_on_signal(signum, _frame):
    raise KeyboardInterrupt(f"signal {signum}")  # so the session ends what it started


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tree", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--no-fonts", action="store_true")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, _end_on_signal)
    tree = str(Path(args.tree).resolve())
    with tempfile.TemporaryDirectory(prefix="lumenkranz-travel-") as work:
        try:
            _check(tree, args.program, not args.no_fonts, work)
        except AssertionError as failure:
            print(f"FAILED: {failure}", flush=True)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
