#!/usr/bin/env python3
"""Writes the memory viewer's task-panel icon next to itself (with its mask): a memory chip."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "res"))

from pictures import BLACK, GRAY, GREEN, LIGHT, blank, write_icon  # noqa: E402


def chip():
    """A green board with a black chip on it and its grey pins left and right."""
    pixels = blank()
    for y in range(2, 14):
        for x in range(4, 12):
            pixels[y][x] = BLACK
        if y % 2 == 1:
            for x in (1, 2, 3, 12, 13, 14):
                pixels[y][x] = GRAY
    for y in (4, 7, 10):
        for x in range(6, 10):
            pixels[y][x] = GREEN
    pixels[3][5] = LIGHT
    return pixels


if __name__ == "__main__":
    write_icon(os.path.join(HERE, "Memory.ico"), chip())
