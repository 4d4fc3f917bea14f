#!/usr/bin/env python3
"""Writes the text editor's images next to itself: "text.ico", the document icon (a page of grey
lines), and the six 16 x 16 button images of the "Editor" toolbar (find, find next and the four
bookmark commands), drawn with the script editor's writer (../../ScriptPad/res/make_images.py)."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("images", os.path.join(HERE, "..", "..", "ScriptPad", "res", "make_images.py"))
images = importlib.util.module_from_spec(spec)
spec.loader.exec_module(images)
SIZE, GREY = images.SIZE, images.GREY


def page():
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(1, 15):
        for x in range(2, 14):
            pixels[y][x] = (0, 0, 0) if x in (2, 13) or y in (1, 14) else (0xFF, 0xFF, 0xFF)
    for y in range(4, 13, 2):
        for x in range(4, 12):
            pixels[y][x] = (0x80, 0x80, 0x80)
    return pixels


def button(mark):
    pixels = [[GREY] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if mark(x, y):
                pixels[y][x] = (0, 0, 0x80)
    return pixels


BUTTONS = {
    "find.bmp": lambda x, y: 9 <= (x - 6) ** 2 + (y - 6) ** 2 <= 20 or (x >= 9 and y >= 9 and abs(x - y) <= 1),
    "findnext.bmp": lambda x, y: (9 <= (x - 5) ** 2 + (y - 5) ** 2 <= 16) or (x == 12 and 6 <= y <= 12) or (y == 12 and 9 <= x <= 12),
    "bookmarktoggle.bmp": lambda x, y: 4 <= x <= 11 and 2 <= y <= 13 and not (y > 9 and abs(x - 7.5) < y - 9),
    "bookmarknext.bmp": lambda x, y: (4 <= x <= 8 and 2 <= y <= 13) or (10 <= x <= 13 and abs(y - 7.5) <= 13 - x),
    "bookmarkprevious.bmp": lambda x, y: (7 <= x <= 11 and 2 <= y <= 13) or (2 <= x <= 5 and abs(y - 7.5) <= x - 2),
    "bookmarkclear.bmp": lambda x, y: abs(x - y) <= 1 or abs(x + y - 15) <= 1,
}

if __name__ == "__main__":
    images.write_icon(os.path.join(HERE, "text.ico"), page())
    for name, mark in BUTTONS.items():
        images.write_bitmap(os.path.join(HERE, name), button(mark))
