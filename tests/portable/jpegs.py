"""JPEG files for the portable file's checks, written with libjpeg-turbo's cjpeg: progressive or
not, with an embedded ICC profile, with an EXIF orientation."""

import struct
import subprocess
import tempfile
from pathlib import Path


def cjpeg_bytes(width, height, rgb, progressive=False, icc=None):
    """A JPEG of the picture whose pixels `rgb` holds (bytes R, G, B, row by row)."""
    with tempfile.TemporaryDirectory(prefix="lumenkranz-jpeg-") as work:
        ppm = Path(work) / "picture.ppm"
        ppm.write_bytes(b"P6 %d %d 255\n" % (width, height) + bytes(rgb))
        argv = ["cjpeg", "-quality", "95"]
        if progressive:
            argv.append("-progressive")
        if icc:
            argv += ["-icc", str(icc)]
        return subprocess.run(argv + [str(ppm)], capture_output=True, check=True).stdout


def with_orientation(jpeg, orientation):
    """The JPEG with an EXIF segment that gives its orientation (1 to 8), right after SOI."""
    tiff = b"MM\0*" + struct.pack(">I", 8)
    tiff += struct.pack(">H", 1) + struct.pack(">HHIHH", 0x0112, 3, 1, orientation, 0)
    tiff += struct.pack(">I", 0)
    app1 = b"Exif\0\0" + tiff
    return jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:]


def solid(width, height, colour):
    return bytes(colour) * (width * height)


def quadrants(width, height, colours):
    """Four colours: top left, top right, bottom left, bottom right."""
    rows = []
    for y in range(height):
        top = y < height // 2
        left, right = (colours[0], colours[1]) if top else (colours[2], colours[3])
        rows.append(bytes(left) * (width // 2) + bytes(right) * (width - width // 2))
    return b"".join(rows)
