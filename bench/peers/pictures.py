"""The pictures of the comparison: what a JPEG file holds (size, coding, EXIF orientation), the
size the viewers show it at, and generated photo-like JPEGs."""

import math
import random
import subprocess
from pathlib import Path

SCREEN_W, SCREEN_H = 1920, 1080
# The viewer's fit area beside the scroll bar and below the path label.
FIT_W, FIT_H = SCREEN_W - 17, SCREEN_H - 17
# Base colours of the generated large pictures: far apart, so a screenshot tells them apart.
PALETTE = [(104, 0, 0), (0, 104, 0), (0, 0, 104), (104, 104, 0), (104, 0, 104), (0, 104, 104),
           (104, 104, 104)]
_FRAME_MARKERS = (0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF)
_PROGRESSIVE_MARKERS = (0xC2, 0xC6, 0xCA, 0xCE)


def jpeg_info(path):
    """(width, height, progressive, EXIF orientation) from the markers, or None if not a JPEG."""
    data = Path(path).read_bytes()
    if data[:2] != b"\xff\xd8":
        return None
    pos, orientation = 2, 1
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            return None
        marker = data[pos + 1]
        if marker == 0xFF:
            pos += 1
            continue
        length = int.from_bytes(data[pos + 2:pos + 4], "big")
        segment = data[pos + 4:pos + 2 + length]
        if marker == 0xE1 and segment[:6] == b"Exif\0\0":
            orientation = exif_orientation(segment[6:]) or orientation
        if marker in _FRAME_MARKERS:
            height = int.from_bytes(segment[1:3], "big")
            width = int.from_bytes(segment[3:5], "big")
            return width, height, marker in _PROGRESSIVE_MARKERS, orientation
        pos += 2 + length
    return None


def exif_orientation(tiff):
    if len(tiff) < 8 or tiff[:2] not in (b"II", b"MM"):
        return None
    order = "little" if tiff[:2] == b"II" else "big"
    ifd = int.from_bytes(tiff[4:8], order)
    if ifd + 2 > len(tiff):
        return None
    for i in range(int.from_bytes(tiff[ifd:ifd + 2], order)):
        entry = tiff[ifd + 2 + 12 * i:ifd + 14 + 12 * i]
        if len(entry) == 12 and int.from_bytes(entry[:2], order) == 0x0112:
            return int.from_bytes(entry[8:10], order)
    return None


def upright_size(info):
    width, height, _, orientation = info
    return (height, width) if orientation in (5, 6, 7, 8) else (width, height)


def fitted_size(width, height):
    """The size the viewer shows a picture at: fit height, or fit width if that is too wide."""
    shown_w, shown_h = width / height * FIT_H, float(FIT_H)
    if shown_w > FIT_W:
        shown_w, shown_h = float(FIT_W), height / width * FIT_W
    return shown_w, shown_h


def decode_scale(width, height):
    """The smallest M in 1..8 whose M/8 decode (libjpeg rounds up) is not below the fitted size."""
    shown_w, shown_h = fitted_size(width, height)
    for m in range(1, 9):
        if (math.ceil(width * m / 8) >= round(shown_w)
                and math.ceil(height * m / 8) >= round(shown_h)):
            return m
    return 8


def photo_like_ppm(width, height, base, seed):
    """A binary PPM: a base colour, smooth gradients and waves, and per-pixel noise of 0..31.

    Each row is built as one big integer, one byte per channel: the parts add without carries
    because their sum stays below 256, which keeps this fast without any image library."""
    rng = random.Random(seed)
    row_bytes = width * 3
    columns = bytearray(row_bytes)
    for x in range(width):
        columns[3 * x] = base[0] + int(80 * x / width)
        columns[3 * x + 1] = base[1]
        columns[3 * x + 2] = base[2] + int(20 * (1 + math.sin(6 * math.pi * x / width)))
    columns_int = int.from_bytes(columns, "big")
    green_unit = int.from_bytes(bytes((0, 1, 0)) * width, "big")
    blue_unit = int.from_bytes(bytes((0, 0, 1)) * width, "big")
    noise_table = bytes(i & 31 for i in range(256))
    rows = [b"P6\n%d %d\n255\n" % (width, height)]
    for y in range(height):
        green = int(80 * y / height)
        blue = int(20 * (1 + math.cos(4 * math.pi * y / height)))
        noise = int.from_bytes(rng.randbytes(row_bytes).translate(noise_table), "big")
        row = columns_int + green * green_unit + blue * blue_unit + noise
        rows.append(row.to_bytes(row_bytes, "big"))
    return b"".join(rows)


def expected_centre_colour(base):
    """Mean colour of a generated picture around its centre: the gradients and waves of
    photo_like_ppm taken at the middle, plus the noise's mean of 15.5."""
    return (base[0] + int(80 * 0.5) + 15.5,
            base[1] + int(80 * 0.5) + 15.5,
            base[2] + int(20 * (1 + math.sin(3 * math.pi))) + int(20 * (1 + math.cos(2 * math.pi)))
            + 15.5)


def write_jpeg(ppm, path, progressive):
    cmd = (["cjpeg", "-quality", "90"] + (["-progressive"] if progressive else [])
           + ["-outfile", str(path)])
    done = subprocess.run(cmd, input=ppm, capture_output=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(f"cjpeg failed for {path}: {done.stderr.decode().strip()}")


def generated_jpeg(path, width, height, index, progressive):
    """A generated picture in the palette's colour for `index`; returns its expected centre
    colour."""
    base = PALETTE[index % len(PALETTE)]
    write_jpeg(photo_like_ppm(width, height, base, seed=index + 1), path, progressive)
    return expected_centre_colour(base)
