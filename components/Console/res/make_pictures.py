#!/usr/bin/env python3
"""Writes the console's pictures next to itself: the "Clear Log" button (16 x 16, 4 bits per
pixel, the 16 standard colours) and the task panel's "Console" icon (16 x 16, 4 bits per pixel
with its mask)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The standard 16-colour palette (blue, green, red, reserved).
PALETTE = [(0, 0, 0), (0x80, 0, 0), (0, 0x80, 0), (0x80, 0x80, 0), (0, 0, 0x80), (0x80, 0, 0x80),
           (0, 0x80, 0x80), (0xC0, 0xC0, 0xC0), (0x80, 0x80, 0x80), (0xFF, 0, 0), (0, 0xFF, 0),
           (0xFF, 0xFF, 0), (0, 0, 0xFF), (0xFF, 0, 0xFF), (0, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
BLACK, GRAY, LIGHT, WHITE, RED, NAVY = 0, 8, 7, 15, 9, 4
SIZE = 16


def screen():
    """A console window: navy title, white page with three text lines, black frame."""
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(1, 15):
        for x in range(1, 15):
            frame = x in (1, 14) or y in (1, 14)
            pixels[y][x] = BLACK if frame else (NAVY if y in (2, 3) else WHITE)
    for y, length in ((6, 8), (8, 10), (10, 6)):
        for x in range(3, 3 + length):
            pixels[y][x] = GRAY
    return pixels


def clear_log():
    """The screen with a red cross over its text: the log is emptied."""
    pixels = screen()
    for i in range(6):
        for x, y in ((5 + i, 6 + i), (10 - i, 6 + i)):
            pixels[y][x] = RED
    return [[LIGHT if p is None else p for p in row] for row in pixels]


def packed_rows(pixels):
    rows = b""
    for row in reversed(pixels):
        line = bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
        rows += line + b"\0" * ((4 - len(line) % 4) % 4)
    return rows


def palette_bytes():
    return b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)


def write_bitmap(name, pixels):
    rows = packed_rows(pixels)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    offset = 14 + len(info) + 64
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + palette_bytes() + rows)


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
    write_bitmap("ClearLog.bmp", clear_log())
    write_icon("Console.ico", screen())
