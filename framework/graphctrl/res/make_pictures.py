#!/usr/bin/env python3
"""Writes the library's connection cursors 1000-1003 (16 x 16, 1-bit) next to itself."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 16


def blank():
    return [[False] * SIZE for _ in range(SIZE)]


def line(pixels, x0, y0, x1, y1, thick=0):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        for dx in range(-thick, thick + 1):
            for dy in range(-thick, thick + 1):
                if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE:
                    pixels[y + dy][x + dx] = True


def arrow_head(pixels, x, y, direction):
    # A head of three rows pointing in direction (dx, dy) from its tip at (x, y).
    dx, dy = direction
    for back in range(0, 3):
        for side in range(-back, back + 1):
            px, py = x - dx * back + (side if dx == 0 else 0), y - dy * back + (side if dy == 0 else 0)
            if 0 <= px < SIZE and 0 <= py < SIZE:
                pixels[py][px] = True


def cross():
    pixels = blank()
    line(pixels, 2, 1, 14, 13, 1)
    line(pixels, 14, 1, 2, 13, 1)
    return pixels


def bent_arrows():
    pixels = blank()
    line(pixels, 3, 3, 3, 7)
    line(pixels, 3, 7, 12, 7)
    line(pixels, 12, 7, 12, 12)
    arrow_head(pixels, 3, 1, (0, -1))
    arrow_head(pixels, 12, 14, (0, 1))
    return pixels


def four_arrows():
    pixels = blank()
    line(pixels, 2, 7, 12, 7)
    line(pixels, 7, 2, 7, 12)
    arrow_head(pixels, 0, 7, (-1, 0))
    arrow_head(pixels, 14, 7, (1, 0))
    arrow_head(pixels, 7, 0, (0, -1))
    arrow_head(pixels, 7, 14, (0, 1))
    return pixels


def circled_cross():
    pixels = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            if 30 <= (x - 7) ** 2 + (y - 7) ** 2 <= 46:
                pixels[y][x] = True
    line(pixels, 7, 3, 7, 11)
    line(pixels, 3, 7, 11, 7)
    return pixels


def write_cursor(name, black, hot_x, hot_y):
    # Black strokes with a white rim on a transparent ground.
    def near(x, y):
        return any(0 <= x + dx < SIZE and 0 <= y + dy < SIZE and black[y + dy][x + dx]
                   for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    stride = 4
    xor_rows, and_rows = b"", b""
    for y in reversed(range(SIZE)):
        xor_bits = and_bits = 0
        for x in range(SIZE):
            shift = stride * 8 - 1 - x
            if black[y][x]:
                continue  # black: both masks 0
            if near(x, y):
                xor_bits |= 1 << shift  # white
            else:
                and_bits |= 1 << shift  # transparent
        xor_rows += xor_bits.to_bytes(stride, "big")
        and_rows += and_bits.to_bytes(stride, "big")
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + xor_rows + and_rows
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(directory + entry + image)


write_cursor("cursor_1000.cur", cross(), 8, 7)
write_cursor("cursor_1001.cur", bent_arrows(), 7, 7)
write_cursor("cursor_1002.cur", four_arrows(), 7, 7)
write_cursor("cursor_1003.cur", circled_cross(), 7, 7)
