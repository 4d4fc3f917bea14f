#!/usr/bin/env python3
"""Writes the document manager's command images next to itself: New, Open, Save and Save All
(16 x 16, 4 bits per pixel, the 16 standard colours; light grey is the button face)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
PALETTE = [(0, 0, 0), (0x80, 0, 0), (0, 0x80, 0), (0x80, 0x80, 0), (0, 0, 0x80), (0x80, 0, 0x80),
           (0, 0x80, 0x80), (0xC0, 0xC0, 0xC0), (0x80, 0x80, 0x80), (0xFF, 0, 0), (0, 0xFF, 0),
           (0xFF, 0xFF, 0), (0, 0, 0xFF), (0xFF, 0, 0xFF), (0, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
BLACK, GRAY, LIGHT, WHITE, NAVY, YELLOW, OLIVE = 0, 8, 7, 15, 4, 11, 3
SIZE = 16


def blank():
    return [[LIGHT] * SIZE for _ in range(SIZE)]


def page(pixels, left, top, right, bottom):
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            edge = x in (left, right) or y in (top, bottom)
            pixels[y][x] = BLACK if edge else WHITE


def new_file():
    pixels = blank()
    page(pixels, 3, 1, 12, 14)
    return pixels


def open_file():
    pixels = blank()
    for y in range(5, 14):
        for x in range(1, 15):
            edge = x in (1, 14) or y in (5, 13)
            pixels[y][x] = BLACK if edge else (YELLOW if y > 7 else OLIVE)
    return pixels


def disk(pixels, left, top, size):
    for y in range(top, top + size):
        for x in range(left, left + size):
            edge = x in (left, left + size - 1) or y in (top, top + size - 1)
            label = left + 2 <= x <= left + size - 3 and top + 1 <= y <= top + size // 2
            pixels[y][x] = BLACK if edge else (WHITE if label else NAVY)


def save_file():
    pixels = blank()
    disk(pixels, 1, 1, 14)
    return pixels


def save_all():
    pixels = blank()
    disk(pixels, 5, 1, 10)
    disk(pixels, 1, 5, 10)
    return pixels


def write(name, pixels):
    rows = b""
    for row in reversed(pixels):
        packed = bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
        rows += packed + b"\0" * ((4 - len(packed) % 4) % 4)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(rows), 0, 0, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    with open(os.path.join(HERE, name), "wb") as stream:
        stream.write(header + info + palette + rows)


write("new.bmp", new_file())
write("open.bmp", open_file())
write("save.bmp", save_file())
write("saveall.bmp", save_all())
