#!/usr/bin/env python3
"""Writes the targets list's button icons (16 x 16, 32-bit): add, delete, up and down."""
import struct
import sys
from pathlib import Path

SIZE = 16


def shape(name, x, y):
    cx, cy = x - 7.5, y - 7.5
    if name == "add":
        return (abs(cx) <= 1.5 and abs(cy) <= 5.5) or (abs(cy) <= 1.5 and abs(cx) <= 5.5)
    if name == "delete":
        return abs(abs(cx) - abs(cy)) <= 1.2 and abs(cx) <= 5.5
    if name == "up":
        return 2 <= y <= 12 and abs(cx) <= (y - 2) * 0.6 if y <= 8 else (3 <= y <= 13 and abs(cx) <= 1.5)
    if name == "down":
        return shape("up", x, SIZE - 1 - y)
    raise ValueError(name)


COLOURS = {"add": (0x20, 0x90, 0x20), "delete": (0x20, 0x20, 0xC0), "up": (0xA0, 0x50, 0x10), "down": (0xA0, 0x50, 0x10)}


def icon(name):
    blue, green, red = COLOURS[name]
    pixels = bytearray()
    mask = bytearray()
    for row in range(SIZE - 1, -1, -1):  # bottom-up
        bits = 0
        for x in range(SIZE):
            if shape(name, x, row):
                pixels += bytes((blue, green, red, 0xFF))
            else:
                pixels += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22) + image


if __name__ == "__main__":
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    for name in COLOURS:
        (folder / f"targets-{name}.ico").write_bytes(icon(name))
