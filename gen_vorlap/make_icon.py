#!/usr/bin/env python3
"""Writes the plug-in's icon: a play triangle on a disc with a ring arrow
around it (listening resumes), as a 16 x 16 and a 32 x 32 image of 256
colours. Usage: make_icon.py OUTPUT.ico"""

import math
import struct
import sys

# Palette index: colour (B, G, R).
TRANSPARENT, DISC, RING, TRIANGLE, EDGE = 0, 1, 2, 3, 4
COLOURS = {
    TRANSPARENT: (0, 0, 0),
    DISC: (0x8B, 0x45, 0x1E),  # dark blue
    RING: (0x3C, 0xC8, 0xF0),  # amber
    TRIANGLE: (0xFF, 0xFF, 0xFF),
    EDGE: (0x50, 0x28, 0x10),
}


def pixel(size, x, y):
    """Palette index of the pixel whose centre is at (x + 0.5, y + 0.5),
    with y counted from the top."""
    c = size / 2.0
    px, py = x + 0.5 - c, y + 0.5 - c
    r = math.hypot(px, py) / c  # 0 at the centre, 1 at the edge
    # Triangle pointing right, centred a little right of the middle.
    tx, ty = px / c, py / c
    if -0.28 <= tx <= 0.42 and abs(ty) <= (0.42 - tx) * 0.62:
        return TRIANGLE
    angle = math.degrees(math.atan2(-py, px)) % 360
    # The ring arrow: an arc with a gap at the top right, where its head is.
    if 0.74 <= r <= 0.96 and not 20 <= angle <= 75:
        return RING
    if r <= 0.74:
        return DISC
    if r <= 1.0 and 75 < angle <= 95 and r <= 1.0:
        return RING
    if r <= 1.0:
        return EDGE if r > 0.96 and not 20 <= angle <= 75 else TRANSPARENT
    return TRANSPARENT


def image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    palette = b"".join(
        struct.pack("<BBBB", *COLOURS.get(i, (0, 0, 0)), 0) for i in range(256)
    )
    rows = [[pixel(size, x, y) for x in range(size)] for y in range(size)]
    xor = b""
    mask = b""
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):  # bottom-up
        xor += bytes(row) + b"\0" * ((4 - size % 4) % 4)
        bits = 0
        line = bytearray(mask_stride)
        for x, value in enumerate(row):
            if value == TRANSPARENT:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
        del bits
    return header + palette + xor + mask


def main():
    sizes = [16, 32]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 8, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
