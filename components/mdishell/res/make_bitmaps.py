# Writes the 16x15, 16-colour button images of Undo (undo.bmp: an arrow turning back to the
# left) and Redo (redo.bmp: its mirror image), black on the light grey of the button face.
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
    rows = b""
    for line in reversed(picture):
        nibbles = [0 if c == "X" else 7 for c in line]
        rows += bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, 16, 2))
    info = struct.pack("<IiiHHIIiiII", 40, 16, len(picture), 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    table = b"".join(struct.pack("<I", c) for c in PALETTE)
    body = info + table + rows
    header = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + len(info) + len(table))
    open(name, "wb").write(header + body)

write("undo.bmp", UNDO)
write("redo.bmp", [line[::-1] for line in UNDO])
