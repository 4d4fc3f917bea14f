# Writes the program's icon (kavrel.ico: 32x32 and 16x16, 32 bits) and the two 16x16, 16-colour
# toolbar images (contents.bmp: a book; about.bmp: an "i" in a circle) on the light grey button
# face, which the loader maps to the system colours.
import struct

BLUE = (0x20, 0x50, 0xB0)
WHITE = (0xFF, 0xFF, 0xFF)


def icon_pixel(x, y, n):
    # A blue chip with white pins and a white "K" drawn in its middle.
    s = n / 32.0
    inside = 4 * s <= x < 28 * s and 4 * s <= y < 28 * s
    pin = (x < 4 * s or x >= 28 * s) and int(y / s) % 6 in (1, 2) and 6 * s <= y < 26 * s
    if inside:
        u, v = (x - 4 * s) / (24 * s), (y - 4 * s) / (24 * s)
        stem = 0.25 <= u < 0.38 and 0.18 <= v < 0.82
        arm = abs((u - 0.38) - abs(v - 0.5) * 0.9) < 0.08 and 0.18 <= v < 0.82 and u >= 0.38
        return WHITE + (255,) if stem or arm else BLUE + (255,)
    if pin:
        return (0xC0, 0xC0, 0xC0, 255)
    return (0, 0, 0, 0)


def icon_image(n, pixel=icon_pixel):
    rows = b""
    for y in reversed(range(n)):
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            rows += bytes((b, g, r, a))
    mask_row = ((n + 31) // 32) * 4
    mask = b""
    for y in reversed(range(n)):
        bits = bytearray(mask_row)
        for x in range(n):
            if pixel(x, y, n)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    info = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
    return info + rows + mask


def write_icon(name, pixel):
    images = [icon_image(32, pixel), icon_image(16, pixel)]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for n, image in zip((32, 16), images):
        entries += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    open(name, "wb").write(header + entries + b"".join(images))


def disc(colour):
    # A coloured disc with a white dot: the task panel's command icons.
    def pixel(x, y, n):
        c = (n - 1) / 2.0
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5 / (n / 2.0)
        if d < 0.22:
            return WHITE + (255,)
        return colour + (255,) if d < 0.92 else (0, 0, 0, 0)
    return pixel


def page(x, y, n):
    # A white sheet with grey lines: a recent document.
    s = n / 16.0
    if not (3 * s <= x < 13 * s and 1 * s <= y < 15 * s):
        return (0, 0, 0, 0)
    edge = x < 4 * s or x >= 12 * s or y < 2 * s or y >= 14 * s
    line = 5 * s <= x < 11 * s and int(y / s) % 2 == 0 and 4 * s <= y < 12 * s
    return (0x60, 0x60, 0x60, 255) if edge or line else WHITE + (255,)


def stop_sign(x, y, n):
    # A red octagon with a white bar: the stop icon of the transaction list.
    c = (n - 1) / 2.0
    u, v = abs(x - c) / (n / 2.0), abs(y - c) / (n / 2.0)
    if u > 0.95 or v > 0.95 or u + v > 1.35:
        return (0, 0, 0, 0)
    if u < 0.62 and v < 0.16:
        return WHITE + (255,)
    return (0xD0, 0x10, 0x10, 255)


write_icon("kavrel.ico", icon_pixel)
write_icon("stop133.ico", stop_sign)
# The task panel's icons, named after their resource ids.
for resource, pixel in ((135, disc((0x20, 0x90, 0x40))), (136, disc((0xC0, 0x90, 0x10))),
                        (137, disc((0xC0, 0x20, 0x20))), (138, disc((0x20, 0xB0, 0x30))),
                        (139, disc(BLUE)), (141, disc((0x70, 0x70, 0x70))), (142, icon_pixel),
                        (143, disc((0xD0, 0x70, 0x10))), (144, page)):
    write_icon("task%d.ico" % resource, pixel)

PALETTE = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
           0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]
FACE, SHADOW, BLACK, WHITE16, NAVY, BLUE16 = 7, 8, 0, 15, 4, 12


def book(x, y):
    if 2 <= x <= 13 and 2 <= y <= 13:
        if x in (2, 13) or y in (2, 13) or x == 7:
            return BLACK
        return NAVY if x < 7 else BLUE16
    return FACE


def info(x, y):
    d = (x - 7.5) ** 2 + (y - 7.5) ** 2
    if d <= 42:
        if d >= 30:
            return BLACK
        if 7 <= x <= 8 and (y in (4, 5) or 7 <= y <= 11):
            return WHITE16
        return BLUE16
    return FACE


def write_bitmap(name, pixel):
    rows = b""
    for y in reversed(range(16)):
        row = bytearray()
        for x in range(0, 16, 2):
            row.append(pixel(x, y) << 4 | pixel(x + 1, y))
        rows += bytes(row)
    info_header = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    table = b"".join(struct.pack("<I", c) for c in PALETTE)
    body = info_header + table + rows
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + len(info_header) + len(table))
    open(name, "wb").write(file_header + body)


write_bitmap("contents.bmp", book)
write_bitmap("about.bmp", info)
