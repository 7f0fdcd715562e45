"""Writes a screenshot as an RGB PNG file (zlib only)."""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, screenshot):
    raw = b"".join(b"\x00" + row for row in screenshot.rgb_rows())  # filter 0 on every row
    header = struct.pack(">IIBBBBB", screenshot.width, screenshot.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(_chunk(b"IHDR", header))
        out.write(_chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(_chunk(b"IEND", b""))
