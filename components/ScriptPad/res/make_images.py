#!/usr/bin/env python3
"""Writes the script editor's images next to itself: "script.ico", the document icon (a page with
coloured code lines, 16 x 16, 24 bits with its mask), and "execute.bmp", the Execute Script
button (a green triangle, 16 x 16, 24 bits, grey background)."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 16
GREY = (0xC0, 0xC0, 0xC0)


def page():
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(1, 15):
        for x in range(2, 14):
            pixels[y][x] = (0, 0, 0) if x in (2, 13) or y in (1, 14) else (0xFF, 0xFF, 0xFF)
    colours = [(0, 0, 0xFF), (0, 0x80, 0), (0xA3, 0x15, 0x15), (0, 0, 0xFF), (0, 0x80, 0)]
    for row, y in enumerate(range(4, 13, 2)):
        for x in range(4, 4 + 3 + (row * 3) % 6):
            pixels[y][x] = colours[row]
    return pixels


def triangle():
    pixels = [[GREY] * SIZE for _ in range(SIZE)]
    for y in range(2, 14):
        reach = 7 - abs(y - 7.5) + 0.5
        for x in range(4, 4 + int(reach * 1.6)):
            pixels[y][x] = (0, 0x90, 0)
    return pixels


def bgr_rows(pixels, background):
    data = b""
    for row in reversed(pixels):
        line = b"".join(bytes(reversed(background if p is None else p)) for p in row)
        data += line + b"\0" * ((4 - len(line) % 4) % 4)
    return data


def write_icon(path, pixels):
    colours = bgr_rows(pixels, (0, 0, 0))
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x, p in enumerate(row):
            if p is None:
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0, len(colours) + len(mask), 0, 0, 0, 0)
    image = header + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


def write_bitmap(path, pixels):
    data = bgr_rows(pixels, GREY)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 0, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 54) + info + data)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    write_icon(os.path.join(folder, "script.ico"), page())
    write_bitmap(os.path.join(folder, "execute.bmp"), triangle())
