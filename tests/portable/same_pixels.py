#!/usr/bin/env python3
"""Checks that the portable program file shows the same pixels as the packaged build.

Both programs, one after the other, show the same folder on the same kind of X session: the
demo's pictures (JPEG in every coding, BMP, DIB, GIF, a file that gets the placard) with a JPEG
that embeds an Adobe RGB profile and one turned by its EXIF orientation. Each picture's whole
window is compared, pixel for pixel: once at one device pixel per pixel with no display
profile, once at two (Xft.dpi 192, as a HiDPI desktop sets it) on a display with a profile of its
own. On a difference both screenshots are kept.

Usage: same_pixels.py --packaged FILE --portable FILE --maker lk_make_demo_folder [--keep]
"""

import argparse
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent / "e2e"), str(HERE.parent / "support" / "x11")]

from fixture import set_mtime  # noqa: E402
from jpegs import cjpeg_bytes, quadrants, with_orientation  # noqa: E402
from png import write_png  # noqa: E402
from screen import find_window, window_shot  # noqa: E402
from xsession import XSession, wait_for  # noqa: E402

COLORD = Path("/usr/share/color/icc/colord")
PICTURES = (".bmp", ".dib", ".jpg", ".gif")
QUADRANTS = [(200, 40, 40), (40, 160, 60), (40, 70, 200), (230, 200, 30)]


def _make_folder(folder, maker):
    folder.mkdir()
    subprocess.run([str(maker), str(folder)], check=True, capture_output=True)
    # Newer than every demo picture, so they come last.
    extra = [
        ("AdobeRGB.jpg", cjpeg_bytes(640, 480, quadrants(640, 480, QUADRANTS), progressive=True,
                                     icc=COLORD / "AdobeRGB1998.icc"), (2025, 3, 1)),
        ("gedreht.jpg", with_orientation(cjpeg_bytes(480, 320, quadrants(480, 320, QUADRANTS)), 6),
         (2025, 4, 1)),
    ]
    for name, content, when in extra:
        (folder / name).write_bytes(content)
        set_mtime(folder / name, when)
    return sum(1 for p in folder.iterdir() if p.suffix.lower() in PICTURES)


def _steady_shot(session, window, previous):
    """The window's pixels once they differ from `previous` and two looks in a row agree."""
    looks = [None]

    def probe():
        shot = window_shot(session, window)
        looks.append((shot, list(shot.rgb_rows())))
        rows = looks[-1][1]
        ready = looks[-2] is not None and rows == looks[-2][1] and rows != previous
        return ready, "still changing" if looks[-2] is None or rows != looks[-2][1] else "as before"
    wait_for("the next picture to be painted", probe)
    return looks[-1]


def _shots(program, folder, count, work, hidpi):
    """Screenshots of every picture of the folder, as `program` shows them one after the other."""
    shutil.copy(program, folder / "Lumenkranz")
    work.mkdir()
    shots = []
    with XSession(work, width=1280, height=800) as session:
        if hidpi:
            resources = work / "resources"
            resources.write_text("Xft.dpi:\t192\n")
            session.run_tool("xrdb", "-nocpp", "-merge", str(resources))
            session.display.set_root_bytes("_ICC_PROFILE",
                                           (COLORD / "SwappedRedAndGreen.icc").read_bytes())
        env = session.tool_env()
        home, runtime = work / "home", work / "runtime"
        home.mkdir()
        runtime.mkdir(mode=0o700)
        env.update({"HOME": str(home), "XDG_RUNTIME_DIR": str(runtime)})
        viewer = session.start("Lumenkranz", [str(folder / "Lumenkranz")], env,
                               cwd=str(folder.parent))
        window = find_window(session, viewer)
        session.run_tool("xdotool", "windowactivate", "--sync", str(window))
        previous = None
        for number in range(count):
            if number:
                session.run_tool("xdotool", "key", "Down")
            shot, rows = _steady_shot(session, window, previous)
            shots.append(shot)
            previous = rows
        session.run_tool("xdotool", "key", "Escape")
        status = viewer.wait_exit()
        assert status == 0, f"{program} ended with status {status}\n{viewer.output()}"
    return shots


def _difference(a, b):
    """How many pixels differ, and by how much at most in one channel."""
    if (a.width, a.height) != (b.width, b.height):
        return None, None
    pixels, largest = 0, 0
    for row_a, row_b in zip(a.rgb_rows(), b.rgb_rows()):
        if row_a == row_b:
            continue
        for i in range(0, len(row_a), 3):
            delta = max(abs(row_a[i + c] - row_b[i + c]) for c in range(3))
            if delta:
                pixels += 1
                largest = max(largest, delta)
    return pixels, largest


def _compare(args, work):
    folder = Path(work) / "Bilder"
    count = _make_folder(folder, args.maker)
    failures = []
    for hidpi in (False, True):
        setting = "2 device pixels per pixel, a display profile" if hidpi else "1 device pixel"
        packaged = _shots(args.packaged, folder, count, Path(work) / f"packaged-{hidpi}", hidpi)
        portable = _shots(args.portable, folder, count, Path(work) / f"portable-{hidpi}", hidpi)
        for number, (a, b) in enumerate(zip(packaged, portable), start=1):
            pixels, largest = _difference(a, b)
            if pixels == 0:
                continue
            kept = Path(work) / f"picture{number}-hidpi{int(hidpi)}"
            write_png(f"{kept}-packaged.png", a)
            write_png(f"{kept}-portable.png", b)
            what = ("windows of other sizes" if pixels is None else
                    f"{pixels} pixels differ, by up to {largest}")
            failures.append(f"picture {number} ({setting}): {what}; see {kept}-*.png")
        print(f"{setting}: {count} pictures compared", flush=True)
    return failures


def _end_on_signal(signum, _frame):
    raise KeyboardInterrupt(f"signal {signum}")  # so the sessions end what they started


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--packaged", required=True, type=Path)
    parser.add_argument("--portable", required=True, type=Path)
    parser.add_argument("--maker", required=True, type=Path)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, _end_on_signal)
    work = tempfile.mkdtemp(prefix="lumenkranz-same-pixels-")
    try:
        failures = _compare(args, work)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    if failures:
        print("the portable file shows other pixels than the packaged build:")
        print("\n".join(failures))
        print(f"scratch folder kept: {work}")
        return 1
    if args.keep:
        print(f"scratch folder kept: {work}")
    else:
        shutil.rmtree(work)
    print("same pixels: the portable file shows every picture as the packaged build does")
    return 0


if __name__ == "__main__":
    sys.exit(main())
