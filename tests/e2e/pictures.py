"""Solid-colour picture files (BMP/DIB and GIF) written byte by byte."""

import struct


def bmp_bytes(width, height, colour):
    """A 24-bit uncompressed BMP of one colour (r, g, b)."""
    r, g, b = colour
    row = bytes([b, g, r]) * width
    row += b"\0" * (-len(row) % 4)
    pixels = row * height
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835,
                              2835, 0, 0)
    return file_header + info_header + pixels


def _lzw_literals(count):
    """LZW data for `count` pixels of colour index 0 with a 2-bit minimum code size.

    A clear code before every second pixel keeps the code width at 3 bits, so no compression
    table has to be tracked.
    """
    clear, end = 4, 5
    codes = []
    for i in range(count):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(0)
    codes.append(end)
    bits, nbits, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def bmp_with_profile_bytes(width, height, colour, icc):
    """A 24-bit BMP of one colour with a version-5 header that embeds the ICC profile `icc`."""
    r, g, b = colour
    row = bytes([b, g, r]) * width
    row += b"\0" * (-len(row) % 4)
    pixels = row * height
    offset = 14 + 124
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels) + len(icc), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 124, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    info += b"\0" * 16  # no colour masks
    info += struct.pack("<I", 0x4D424544)  # "MBED": the profile follows
    info += b"\0" * 48  # end points and gammas, unused
    info += struct.pack("<IIII", 4, 124 + len(pixels), len(icc), 0)
    return file_header + info + pixels + bytes(icc)


def gif_bytes(width, height, colour):
    """A GIF89a of one colour (r, g, b)."""
    screen = struct.pack("<HHBBB", width, height, 0x80, 0, 0)  # global table of 2 colours
    table = bytes(colour) + b"\0\0\0"
    image = b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
    data = _lzw_literals(width * height)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return b"GIF89a" + screen + table + image + b"\x02" + blocks + b"\0;"


def picture_bytes(name, width, height, colour):
    """The file content for a picture called `name`: GIF for *.gif, BMP otherwise."""
    if name.lower().endswith(".gif"):
        return gif_bytes(width, height, colour)
    return bmp_bytes(width, height, colour)
