#!/usr/bin/env python3
"""Writes the console's pictures next to itself: the "Clear Log" button (a bitmap) and the task
panel's "Console" icon (with its mask)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "res"))

from pictures import BLACK, BRIGHT_RED, GRAY, LIGHT, NAVY, WHITE, blank, write_bitmap, write_icon  # noqa: E402


def screen():
    """A console window: navy title, white page with three text lines, black frame."""
    pixels = blank()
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
            pixels[y][x] = BRIGHT_RED
    return [[LIGHT if p is None else p for p in row] for row in pixels]


if __name__ == "__main__":
    write_bitmap(os.path.join(HERE, "ClearLog.bmp"), clear_log())
    write_icon(os.path.join(HERE, "Console.ico"), screen())
