# Writes options.bmp: the 16x16, 16-colour button image of the "Options..." command (a grey
# gear-like square on the light grey button face, which the loader maps to the system colours).
import struct

W = H = 16
palette = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
           0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]
FACE, SHADOW, BLACK, WHITE, BLUE = 7, 8, 0, 15, 12

def pixel(x, y):
    if 3 <= x <= 12 and 3 <= y <= 12:
        if x in (3, 12) or y in (3, 12):
            return BLACK
        if 6 <= x <= 9 and 6 <= y <= 9:
            return BLUE
        return WHITE if x < 8 else SHADOW
    return FACE

rows = b""
for y in reversed(range(H)):
    row = bytearray()
    for x in range(0, W, 2):
        row.append(pixel(x, y) << 4 | pixel(x + 1, y))
    rows += bytes(row)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
table = b"".join(struct.pack("<I", c) for c in palette)
body = info + table + rows
header = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + len(info) + len(table))
open("options.bmp", "wb").write(header + body)
