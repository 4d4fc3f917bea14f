#!/usr/bin/env python3
"""Writes the library's check-box bitmaps (15 x 15 and the header's 12 x 12, 24-bit) and cursors (1-bit) next to itself."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

FRAME = (0x80, 0x80, 0x80)
WHITE = (0xFF, 0xFF, 0xFF)
LIGHT = (0xC0, 0xC0, 0xC0)
BLACK = (0x00, 0x00, 0x00)
GRAY = (0x80, 0x80, 0x80)

# The tick: two strokes, two pixels thick.
TICK = [(3, 7), (4, 8), (5, 9), (6, 10), (7, 9), (8, 8), (9, 7), (10, 6), (11, 5), (11, 4)]


def check_box(fill, tick, size=15):
    pixels = [[fill] * size for _ in range(size)]
    last = size - 1
    for i in range(size):
        pixels[0][i] = pixels[last][i] = pixels[i][0] = pixels[i][last] = FRAME
    if tick:
        for x, y in TICK:
            x, y = x * size // 15, y * size // 15
            if 0 < x < last and 0 < y + 1 < last:
                pixels[y][x] = pixels[y + 1][x] = tick
    return pixels


def write_bmp(name, pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    rows = b""
    for row in reversed(pixels):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        rows += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + rows)


def write_cursor(name, width, height, hot_x, hot_y):
    # A black arrow-like wedge with a white edge on a transparent ground.
    def inside(x, y):
        return x <= y * width // height

    stride = ((width + 31) // 32) * 4
    xor_rows, and_rows = b"", b""
    for y in reversed(range(height)):
        xor_bits = and_bits = 0
        for x in range(width):
            shift = stride * 8 - 1 - x
            if inside(x, y):
                edge = x == 0 or y == height - 1 or not inside(x + 1, y)
                if edge:
                    xor_bits |= 1 << shift  # white
            else:
                and_bits |= 1 << shift  # transparent
        xor_rows += xor_bits.to_bytes(stride, "big")
        and_rows += and_bits.to_bytes(stride, "big")
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + xor_rows + and_rows
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(directory + entry + image)


write_bmp("check_on.bmp", check_box(WHITE, BLACK))        # 2008: checked
write_bmp("check_off.bmp", check_box(WHITE, None))        # 2010: unchecked
write_bmp("check_off_gray.bmp", check_box(LIGHT, None))   # 2011: unchecked, grayed
write_bmp("check_on_gray.bmp", check_box(LIGHT, GRAY))    # 2012: checked, grayed
write_bmp("header_off.bmp", check_box(WHITE, None, 12))  # 1010: header box, unchecked
write_bmp("header_on.bmp", check_box(WHITE, BLACK, 12))  # 1011: header box, checked
write_cursor("cursor_2013.cur", 12, 9, 0, 0)
write_cursor("cursor_2014.cur", 9, 12, 0, 0)
write_cursor("cursor_2015.cur", 12, 12, 0, 0)
write_cursor("cursor_2016.cur", 21, 17, 0, 0)
