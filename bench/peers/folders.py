"""The folders of pictures the viewers are measured on, built in a temporary folder:
A, the largest real photos among Debian's desktop backgrounds; B, generated 6000x4000 JPEGs;
C, 1000 pictures for the startup; H, 30 progressive 4000x3000 JPEGs for the held key.
Every folder's files get modification times one second apart in name order, so that the
viewers, each sorting in its own way, show them in the same order."""

import datetime
import os
import re
import shutil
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


def build_folders(work, n_photos, n_generated):
    """The folders A, B, C and H (see above) under `work`, by their letters."""
    base_time = int(time.time()) - 86400 * 30
    folders = {"A": _photos_folder(work / "A", n_photos, base_time),
               "B": _generated_folder(work / "B", n_generated, base_time)}
    folders["C"] = _startup_folder(work / "C", work, folders["A"]["entries"][0], base_time)
    folders["H"] = _held_folder(work / "H", base_time)
    return folders
