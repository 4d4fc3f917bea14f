#!/usr/bin/env python3
"""Writes the task panel's "Dump" icon next to itself (16 x 16, 4 bits per pixel with its mask):
a page of hex lines, green (sent) and blue (received) rows."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PALETTE = [(0, 0, 0), (0x80, 0, 0), (0, 0x80, 0), (0x80, 0x80, 0), (0, 0, 0x80), (0x80, 0, 0x80),
           (0, 0x80, 0x80), (0xC0, 0xC0, 0xC0), (0x80, 0x80, 0x80), (0xFF, 0, 0), (0, 0xFF, 0),
           (0xFF, 0xFF, 0), (0, 0, 0xFF), (0xFF, 0, 0xFF), (0, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
BLACK, GREEN, BLUE, WHITE = 0, 2, 12, 15
SIZE = 16


def page():
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(1, 15):
        for x in range(2, 14):
            pixels[y][x] = BLACK if x in (2, 13) or y in (1, 14) else WHITE
    for row, y in enumerate(range(4, 13, 2)):
        colour = GREEN if row % 2 == 0 else BLUE
        for x in range(4, 12):
            if x != 7:
                pixels[y][x] = colour
    return pixels


def packed_rows(pixels):
    rows = b""
    for row in reversed(pixels):
        line = bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
        rows += line + b"\0" * ((4 - len(line) % 4) % 4)
    return rows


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
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    image = info + palette + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    write_icon("Dump.ico", page())
