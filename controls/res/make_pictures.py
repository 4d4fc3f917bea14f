#!/usr/bin/env python3
# Writes the grid's row pictures (48 x 15, three 16-pixel pictures side by side, white is
# transparent): a register, a group folder and an information mark.
import struct, os

W, H = 48, 15
WHITE = (255, 255, 255)
pixels = [[WHITE] * W for _ in range(H)]

def rect(x0, y0, x1, y1, color):
    for y in range(y0, y1):
        for x in range(x0, x1):
            pixels[y][x] = color

# Register: a blue cell with a bit strip.
rect(2, 3, 14, 13, (40, 80, 160))
for x in range(3, 13, 2):
    rect(x, 6, x + 1, 10, (230, 230, 230))
# Group: a yellow folder.
rect(18, 4, 24, 6, (200, 160, 40))
rect(17, 6, 31, 13, (230, 190, 60))
# Information: a grey "i".
rect(39, 3, 41, 5, (110, 110, 110))
rect(39, 6, 41, 13, (110, 110, 110))

row_bytes = (W * 3 + 3) & ~3
data = b''
for y in range(H - 1, -1, -1):
    line = b''.join(struct.pack('BBB', b, g, r) for (r, g, b) in pixels[y])
    data += line + b'\0' * (row_bytes - len(line))
header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open(os.path.join(os.path.dirname(__file__), 'register_rows.bmp'), 'wb') as out:
    out.write(header + info + data)
