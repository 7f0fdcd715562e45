"""The folders of pictures the viewers are measured on, built in a temporary folder:
A, the largest real photos among Debian's desktop backgrounds; B, generated 6000x4000 JPEGs;
C, 1000 pictures for the startup; H, 30 progressive 4000x3000 JPEGs for the held key; L, large
valid BMP and GIF pictures (made by the project's lk_make_large_pictures) after a small one.
Every folder's files get modification times one second apart in name order, so that the
viewers, each sorting in its own way, show them in the same order."""

import datetime
import os
import re
import shutil
import struct
import subprocess
import time
from pathlib import Path

from pictures import PALETTE, generated_jpeg, jpeg_info, photo_like_ppm, write_jpeg

PHOTO_DIRS = [Path("/usr/share/backgrounds/mate"), Path("/usr/share/wallpapers")]
GENERATED_W, GENERATED_H = 6000, 4000
SMALL_W, SMALL_H = 320, 240
STARTUP_COUNT = 1000
HELD_COUNT = 30
HELD_W, HELD_H = 4000, 3000


def set_times(files, start):
    """Modification times one second apart in the given order, so every viewer sorts alike."""
    times = []
    for i, path in enumerate(files):
        t = start + i
        os.utime(path, (t, t), follow_symlinks=False)
        times.append(t)
    return times


def fmt_time(t):
    return datetime.datetime.fromtimestamp(t).strftime("%Y-%m-%d %H:%M:%S")


def find_photos(count):
    """The `count` largest JPEG files among the desktop backgrounds, each file once."""
    seen, photos = set(), []
    for root in PHOTO_DIRS:
        for path in sorted(root.rglob("*")):
            if (path.is_symlink() or not path.is_file()
                    or path.suffix.lower() not in (".jpg", ".jpeg")):
                continue
            st = path.stat()
            if (st.st_dev, st.st_ino) in seen:
                continue
            seen.add((st.st_dev, st.st_ino))
            info = jpeg_info(path)
            if info:
                photos.append((st.st_size, path, info))
    photos.sort(key=lambda p: (-p[0], str(p[1])))
    return photos[:count]


def photo_label(path):
    """A short file name for a photo: its path below the backgrounds folder, without "contents"."""
    root = next((r for r in PHOTO_DIRS if path.is_relative_to(r)), path.parent)
    parts = [p for p in path.relative_to(root).with_suffix("").parts if p != "contents"]
    return re.sub(r"[^A-Za-z0-9._-]", "_", "-".join(parts))


def _photos_folder(folder, count, base_time):
    photos = find_photos(count)
    if not photos:
        raise RuntimeError("no JPEG photos found under " + ", ".join(map(str, PHOTO_DIRS)))
    # The largest picture (by pixels) first: it is the one shown at startup. A copy of it comes
    # last, so that the "next" presses, which start from the first, land on it too.
    photos.sort(key=lambda p: (-(p[2][0] * p[2][1]), -p[0]))
    photos.append(photos[0])
    folder.mkdir()
    entries = []
    for i, (_, src, info) in enumerate(photos):
        again = i == len(photos) - 1
        dst = folder / f"{i + 1:02d}-{photo_label(src)}{'-again' if again else ''}.jpg"
        shutil.copyfile(src, dst)
        entries.append({"path": dst, "source": src, "info": info, "again": again})
    set_times([e["path"] for e in entries], base_time)
    return {"dir": folder, "entries": entries}


def _generated_folder(folder, count, base_time):
    folder.mkdir()
    entries = []
    for i in range(count):
        # the first, shown at startup, is baseline; the "next" presses land on as many of each
        progressive = i % 2 == 1
        kind = "progressive" if progressive else "baseline"
        path = folder / f"{i + 1:02d}-generated-{kind}.jpg"
        colour = generated_jpeg(path, GENERATED_W, GENERATED_H, i, progressive)
        entries.append({"path": path, "source": None, "info": jpeg_info(path), "colour": colour})
    set_times([e["path"] for e in entries], base_time)
    return {"dir": folder, "entries": entries}


def _startup_folder(folder, work, largest, base_time):
    """The largest photo (oldest, shown first), then small generated JPEGs."""
    folder.mkdir()
    first = folder / ("0000-" + largest["path"].name)
    shutil.copyfile(largest["path"], first)
    small_jpegs = []
    for i in range(10):
        path = work / f"small-{i}.jpg"
        ppm = photo_like_ppm(SMALL_W, SMALL_H, PALETTE[i % len(PALETTE)], seed=100 + i)
        write_jpeg(ppm, path, progressive=False)
        small_jpegs.append(path.read_bytes())
    files = [first]
    for i in range(1, STARTUP_COUNT):
        path = folder / f"{i:04d}.jpg"
        path.write_bytes(small_jpegs[i % len(small_jpegs)])
        files.append(path)
    times = set_times(files, base_time)
    return {"dir": folder, "files": files, "times": times, "first": largest}


def _held_folder(folder, base_time):
    folder.mkdir()
    entries = []
    for i in range(HELD_COUNT):
        path = folder / f"{i + 1:02d}-generated-progressive.jpg"
        generated_jpeg(path, HELD_W, HELD_H, i, progressive=True)
        entries.append({"path": path, "source": None, "info": jpeg_info(path)})
    set_times([e["path"] for e in entries], base_time)
    return {"dir": folder, "entries": entries}


# The large pictures of folder L, as lk_make_large_pictures names them, with their sizes.
LARGE_PICTURES = (("bands-9000x8000.bmp", (9000, 8000)), ("bands-12000x9000.gif", (12000, 9000)),
                  ("bands-30000x20000.gif", (30000, 20000)))


def small_bmp(path, width=64, height=48):
    """A 24-bit BMP of a grey gradient: the picture shown at startup, before the large ones."""
    row = bytes(v for x in range(width) for v in (x * 4 % 256,) * 3)
    row += bytes(-len(row) % 4)
    head = (b"BM" + struct.pack("<IHHI", 54 + len(row) * height, 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0))
    Path(path).write_bytes(head + row * height)


def _large_folder(folder, maker, base_time):
    folder.mkdir()
    made = folder.parent / "L-made"
    made.mkdir()
    subprocess.run([str(maker), str(made)], check=True, timeout=600)
    small_bmp(folder / "00-small.bmp")
    entries = [{"path": folder / "00-small.bmp", "size": (64, 48)}]
    for i, (name, size) in enumerate(LARGE_PICTURES, 1):
        path = folder / f"{i:02d}-{name}"
        shutil.move(made / name, path)
        entries.append({"path": path, "size": size})
    shutil.rmtree(made)
    set_times([e["path"] for e in entries], base_time)
    return {"dir": folder, "entries": entries}


def build_folders(work, n_photos, n_generated, large_maker):
    """The folders A, B, C, H and L (see above) under `work`, by their letters."""
    base_time = int(time.time()) - 86400 * 30
    folders = {"A": _photos_folder(work / "A", n_photos, base_time),
               "B": _generated_folder(work / "B", n_generated, base_time)}
    folders["C"] = _startup_folder(work / "C", work, folders["A"]["entries"][0], base_time)
    folders["H"] = _held_folder(work / "H", base_time)
    folders["L"] = _large_folder(work / "L", large_maker, base_time)
    return folders
