#!/usr/bin/env python3
"""Draws the plug-in's icon: a play triangle on a blue disc inside an amber
ring arrow (listening resumes where it stopped), as a 16 x 16 and a 32 x 32
image of 256 colours. Usage: make_icon.py OUTPUT.ico"""

import math
import struct
import sys

# Palette index: colour as (B, G, R).
TRANSPARENT, DISC, RING, TRIANGLE = 0, 1, 2, 3
COLOURS = {
    TRANSPARENT: (0x00, 0x00, 0x00),
    DISC: (0x8B, 0x45, 0x1E),  # dark blue
    RING: (0x20, 0xB0, 0xF0),  # amber
    TRIANGLE: (0xFF, 0xFF, 0xFF),
}

# Shapes in units of the icon's half width, centred, with y pointing up.
DISC_RADIUS = 0.54
RING_INNER, RING_OUTER = 0.66, 0.88
HEAD_ANGLE = 95.0  # where the arrow's head sits on the ring, in degrees
GAP = 70.0  # the ring is open for this many degrees in front of the head
HEAD_LENGTH, HEAD_HALF_WIDTH = 0.46, 0.30


def in_play_triangle(x, y):
    """A right-pointing triangle whose centroid is the icon's centre."""
    left, right, half_height = -0.24, 0.36, 0.34
    if not left <= x <= right:
        return False
    return abs(y) <= half_height * (right - x) / (right - left)


def in_ring(x, y):
    r = math.hypot(x, y)
    if not RING_INNER <= r <= RING_OUTER:
        return False
    angle = math.degrees(math.atan2(y, x))
    behind_head = (angle - HEAD_ANGLE) % 360.0
    return behind_head <= 360.0 - GAP


def in_arrow_head(x, y):
    """A triangle across the ring at the head's angle, pointing clockwise."""
    theta = math.radians(HEAD_ANGLE)
    middle = (RING_INNER + RING_OUTER) / 2
    bx, by = middle * math.cos(theta), middle * math.sin(theta)
    # Unit vectors: along the clockwise tangent, and outwards.
    tx, ty = math.sin(theta), -math.cos(theta)
    nx, ny = math.cos(theta), math.sin(theta)
    u = (x - bx) * tx + (y - by) * ty
    v = (x - bx) * nx + (y - by) * ny
    if not 0.0 <= u <= HEAD_LENGTH:
        return False
    return abs(v) <= HEAD_HALF_WIDTH * (1.0 - u / HEAD_LENGTH)


def pixel(size, column, row):
    """Palette index of the pixel at column, row (row 0 at the top)."""
    half = size / 2.0
    x = (column + 0.5 - half) / half
    y = (half - row - 0.5) / half
    if in_play_triangle(x, y):
        return TRIANGLE
    if math.hypot(x, y) <= DISC_RADIUS:
        return DISC
    if in_ring(x, y) or in_arrow_head(x, y):
        return RING
    return TRANSPARENT


def image(size):
    """A BITMAPINFOHEADER (double height: colour rows, then the mask), the
    palette, the bottom-up colour rows and the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    palette = b"".join(
        struct.pack("<BBBB", *COLOURS.get(i, (0, 0, 0)), 0) for i in range(256)
    )
    rows = [[pixel(size, x, y) for x in range(size)] for y in range(size)]
    colour_pad = b"\0" * ((4 - size % 4) % 4)
    mask_stride = ((size + 31) // 32) * 4
    colour = b""
    mask = b""
    for row in reversed(rows):
        colour += bytes(row) + colour_pad
        line = bytearray(mask_stride)
        for x, value in enumerate(row):
            if value == TRANSPARENT:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
    return header + palette + colour + mask


def main():
    sizes = [16, 32]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
