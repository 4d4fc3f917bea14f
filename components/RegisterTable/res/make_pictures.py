#!/usr/bin/env python3
"""Writes the listing module's pictures next to itself: the eight 16 x 16 command bitmaps
(256 colours; the write-selected one 17 wide) and the "Registers" icon at 16, 24, 32 and 48
pixels (256 colours with its mask): a register table with a highlighted row."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The first 16 entries of a 256-colour palette in use; the rest black.
BASE = [(0, 0, 0), (0x80, 0, 0), (0, 0x80, 0), (0x80, 0x80, 0), (0, 0, 0x80), (0x80, 0, 0x80),
        (0, 0x80, 0x80), (0xC0, 0xC0, 0xC0), (0x80, 0x80, 0x80), (0xFF, 0, 0), (0, 0xFF, 0),
        (0xFF, 0xFF, 0), (0, 0, 0xFF), (0xFF, 0, 0xFF), (0, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
PALETTE = BASE + [(0, 0, 0)] * (256 - len(BASE))
BLACK, DARK_GREEN, DARK_BLUE, SILVER, GREY, RED, GREEN, BLUE, WHITE = 0, 2, 4, 7, 8, 9, 10, 12, 15


def table(width, height, accent):
    """A grid of rows with one accent-coloured row; silver background."""
    pixels = [[SILVER] * width for _ in range(height)]
    top, left, right, bottom = height // 8, width // 8, width - width // 8 - 1, height - height // 8 - 1
    rows = max(3, height // 5)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            border = x in (left, right) or y in (top, bottom) or (y - top) % rows == 0 or x == left + (right - left) // 3
            pixels[y][x] = BLACK if border else WHITE
    for y in range(top + rows + 1, min(top + 2 * rows, bottom)):
        for x in range(left + 1, right):
            if x != left + (right - left) // 3:
                pixels[y][x] = accent
    return pixels


def arrow(pixels, colour, down):
    height, width = len(pixels), len(pixels[0])
    x0 = width - 6
    for i in range(4):
        y = (height - 5 + i) if down else (height - 2 - i)
        for x in range(x0 + i, x0 + 7 - i):
            if 0 <= x < width and 0 <= y < height:
                pixels[y][x] = colour
    return pixels


def bmp(pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width + 3) & ~3
    data = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(pixels))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 0, 0, 256, 0)
    offset = 14 + len(info) + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + palette + data


def icon_image(size):
    pixels = table(size, size, BLUE)
    stride = (size + 3) & ~3
    data = b"".join(bytes(row) + b"\0" * (stride - size) for row in reversed(pixels))
    mask_stride = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_stride * size)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, len(data) + len(mask), 0, 0, 256, 0)
    return info + palette + data + mask


def ico(sizes):
    images = [icon_image(size) for size in sizes]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 8, len(image), offset)
        offset += len(image)
    return header + entries + b"".join(images)


PICTURES = {
    "ReadSelected.bmp": arrow(table(16, 16, GREEN), DARK_GREEN, True),
    "WriteSelected.bmp": arrow(table(17, 16, RED), BLUE, False),
    "ReadAll.bmp": arrow(table(16, 16, WHITE), DARK_GREEN, True),
    "WriteAll.bmp": arrow(table(16, 16, WHITE), BLUE, False),
    "Delete.bmp": arrow(table(16, 16, RED), RED, True),
    "GroupCategory.bmp": table(16, 16, DARK_BLUE),
    "ExpandAll.bmp": arrow(table(16, 16, GREY), BLACK, True),
    "CollapseAll.bmp": arrow(table(16, 16, GREY), BLACK, False),
}

if __name__ == "__main__":
    for name, pixels in PICTURES.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(bmp(pixels))
    with open(os.path.join(HERE, "Registers.ico"), "wb") as out:
        out.write(ico([16, 24, 32, 48]))
