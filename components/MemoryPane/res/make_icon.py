#!/usr/bin/env python3
"""Writes the memory viewer's task-panel icon next to itself: a memory chip (16 x 16, 4 bits per
pixel, the 16 standard colours, with its mask)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The standard 16-colour palette (red, green, blue).
PALETTE = [(0, 0, 0), (0x80, 0, 0), (0, 0x80, 0), (0x80, 0x80, 0), (0, 0, 0x80), (0x80, 0, 0x80),
           (0, 0x80, 0x80), (0xC0, 0xC0, 0xC0), (0x80, 0x80, 0x80), (0xFF, 0, 0), (0, 0xFF, 0),
           (0xFF, 0xFF, 0), (0, 0, 0xFF), (0xFF, 0, 0xFF), (0, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
BLACK, GRAY, LIGHT, GREEN = 0, 8, 7, 2
SIZE = 16


def chip():
    """A green board with a black chip on it and its grey pins left and right."""
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(2, 14):
        for x in range(4, 12):
            pixels[y][x] = BLACK
        if y % 2 == 1:
            for x in (1, 2, 3, 12, 13, 14):
                pixels[y][x] = GRAY
    for y in (4, 7, 10):
        for x in range(6, 10):
            pixels[y][x] = GREEN
    pixels[3][5] = LIGHT
    return pixels


def packed_rows(pixels):
    rows = b""
    for row in reversed(pixels):
        line = bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
        rows += line + b"\0" * ((4 - len(line) % 4) % 4)
    return rows


def palette_bytes():
    return b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)


def write_icon(name, pixels):
    colours = packed_rows([[BLACK if p is None else p for p in row] for row in pixels])
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x in range(SIZE):
            if row[x] is None:
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(colours) + len(mask), 0, 0, 16, 0)
    image = info + palette_bytes() + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    write_icon("Memory.ico", chip())
