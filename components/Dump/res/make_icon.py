#!/usr/bin/env python3
"""Writes the task panel's "Dump" icon next to itself (with its mask): a page of hex lines, green
(sent) and blue (received) rows."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "res"))

from pictures import BLACK, BLUE, GREEN, WHITE, blank, write_icon  # noqa: E402


def page():
    pixels = blank()
    for y in range(1, 15):
        for x in range(2, 14):
            pixels[y][x] = BLACK if x in (2, 13) or y in (1, 14) else WHITE
    for row, y in enumerate(range(4, 13, 2)):
        colour = GREEN if row % 2 == 0 else BLUE
        for x in range(4, 12):
            if x != 7:
                pixels[y][x] = colour
    return pixels


if __name__ == "__main__":
    write_icon(os.path.join(HERE, "Dump.ico"), page())
