# Writes the 16x15, 16-colour button images of Undo (undo.bmp: an arrow turning back to the
# left) and Redo (redo.bmp: its mirror image), and the strip of the shell's own toolbar
# (toolbar.bmp: New, Open, Save, Save As, Cut, Copy, Paste, Print, About), black on the light
# grey of the button face.
import struct

PALETTE = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
           0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]
UNDO = ["................",
        "................",
        "....X...........",
        "...XX...........",
        "..XXXXXXXXX.....",
        ".XXXXXXXXXXX....",
        "..XXXXXXXXXXX...",
        "...XX......XXX..",
        "....X.......XX..",
        "............XX..",
        "............XX..",
        "...........XXX..",
        "..........XXX...",
        "........XXXX....",
        "................"]

def write(name, picture):
    width = len(picture[0])
    rows = b""
    for line in reversed(picture):
        nibbles = [0 if c == "X" else 7 for c in line]
        rows += bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, width, 2))
    info = struct.pack("<IiiHHIIiiII", 40, width, len(picture), 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    table = b"".join(struct.pack("<I", c) for c in PALETTE)
    body = info + table + rows
    header = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + len(info) + len(table))
    open(name, "wb").write(header + body)

write("undo.bmp", UNDO)
write("redo.bmp", [line[::-1] for line in UNDO])

# The toolbar's glyphs: a page, an open folder, a disk, a disk with a page, scissors, two pages,
# a clipboard, a printer and a question mark.
GLYPHS = {
    "new": ["................", "...XXXXXXX......", "...X.....XX.....", "...X.....X.X....", "...X.....XXXX...",
            "...X........X...", "...X........X...", "...X........X...", "...X........X...", "...X........X...",
            "...X........X...", "...X........X...", "...X........X...", "...XXXXXXXXXX...", "................"],
    "open": ["................", "................", "..XXXX..........", ".X....X.........", ".X.....XXXXXX...",
             ".X..........X...", ".X...XXXXXXXXXX.", ".X..X.........X.", ".X.X.........X..", ".XX.........X...",
             ".X.........X....", ".XXXXXXXXXXX....", "................", "................", "................"],
    "save": ["................", ".XXXXXXXXXXXXX..", ".X.X.......X.X..", ".X.X.......X.X..", ".X.X.......X.X..",
             ".X.XXXXXXXXX.X..", ".X...........X..", ".X.XXXXXXXXX.X..", ".X.X.......X.X..", ".X.X.......X.X..",
             ".X.X.......X.X..", ".XXXXXXXXXXXXX..", "................", "................", "................"],
    "saveas": [".XXXXXXXXX......", ".X.X...X.X......", ".X.XXXXX.X......", ".X.......X......", ".X.XXXXX.X......",
               ".XXXXXXXXX......", "........XXXXXX..", "........X....XX.", "........X.....X.", "........X.....X.",
               "........X.....X.", "........X.....X.", "........XXXXXXX.", "................", "................"],
    "cut": ["................", "....X.....X.....", "....X.....X.....", ".....X...X......", ".....X...X......",
            "......X.X.......", ".......X........", "......X.X.......", "....XXX.XXX.....", "...X..X.X..X....",
            "...X..X.X..X....", "....XX...XX.....", "................", "................", "................"],
    "copy": ["XXXXXX..........", "X....XX.........", "X.....X.........", "X...XXXXXX......", "X...X....XX.....",
             "X...X.....X.....", "XXXXX.....X.....", "....X.....X.....", "....X.....X.....", "....XXXXXXX.....",
             "................", "................", "................", "................", "................"],
    "paste": ["....XXXX........", ".XXXX..XXXX.....", ".X........X.....", ".X..XXXXXXXXX...", ".X..X.......X...",
              ".X..X.......X...", ".X..X.......X...", ".X..X.......X...", ".X..X.......X...", ".XXXX.......X...",
              "....XXXXXXXXX...", "................", "................", "................", "................"],
    "print": ["................", "....XXXXXXX.....", "....X.....X.....", "....X.....X.....", "..XXXXXXXXXXX...",
              ".X...........X..", ".X...........X..", ".X........XX.X..", ".XXXXXXXXXXXXX..", "..X.........X...",
              "..XXXXXXXXXXX...", "................", "................", "................", "................"],
    "about": ["................", ".....XXXXX......", "....XX...XX.....", "....XX...XX.....", ".........XX.....",
              "........XX......", ".......XX.......", ".......XX.......", "................", ".......XX.......",
              ".......XX.......", "................", "................", "................", "................"],
}
ORDER = ["new", "open", "save", "saveas", "cut", "copy", "paste", "print", "about"]
write("toolbar.bmp", ["".join(GLYPHS[name][row] for name in ORDER) for row in range(15)])
