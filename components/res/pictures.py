"""The pictures of the component modules' resource scripts: 16 x 16 images at 4 bits per pixel in
the 16 standard colours, written as a bitmap or as an icon with its mask. A picture is a list of
16 rows of 16 palette indexes, top row first; None is a transparent pixel.

A module's script imports it from here:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res"))
    import pictures
"""
import struct

# The standard 16-colour palette (red, green, blue).
PALETTE = [(0, 0, 0), (0x80, 0, 0), (0, 0x80, 0), (0x80, 0x80, 0), (0, 0, 0x80), (0x80, 0, 0x80),
           (0, 0x80, 0x80), (0xC0, 0xC0, 0xC0), (0x80, 0x80, 0x80), (0xFF, 0, 0), (0, 0xFF, 0),
           (0xFF, 0xFF, 0), (0, 0, 0xFF), (0xFF, 0, 0xFF), (0, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
BLACK, RED, GREEN, NAVY, LIGHT, GRAY, BRIGHT_RED, BLUE, WHITE = 0, 1, 2, 4, 7, 8, 9, 12, 15
SIZE = 16


def blank():
    """A picture with every pixel transparent."""
    return [[None] * SIZE for _ in range(SIZE)]


def packed_rows(pixels):
    """The rows bottom first, two pixels a byte, each row padded to four bytes."""
    rows = b""
    for row in reversed(pixels):
        line = bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
        rows += line + b"\0" * ((4 - len(line) % 4) % 4)
    return rows


def palette_bytes():
    return b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)


def write_bitmap(path, pixels):
    """A bitmap file of a picture without transparent pixels."""
    rows = packed_rows(pixels)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    offset = 14 + len(info) + 64
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette_bytes() + rows)


def write_icon(path, pixels):
    """An icon file of one image: the colours (transparent pixels black) and the mask."""
    colours = packed_rows([[BLACK if p is None else p for p in row] for row in pixels])
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x in range(SIZE):
            if row[x] is None:
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(colours) + len(mask), 0, 0, 16, 0)
    image = info + palette_bytes() + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    with open(path, "wb") as f:
        f.write(directory + image)
