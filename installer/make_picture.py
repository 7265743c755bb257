#!/usr/bin/env python3
"""Draws the picture on the left of the setup's finish page: the plug-in's
icon, large, on a band of its dark blue, as the 164 x 314 pixel 24-bit
bitmap the page's picture control is made for. Usage: make_picture.py
OUTPUT.bmp"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gen_vorlap"))
import make_icon  # noqa: E402  (the icon's shapes and colours)

WIDTH, HEIGHT = 164, 314
ICON_SIZE, ICON_TOP = 132, 48
SAMPLES = 4  # per side, for smooth edges
BAND = (0x5C, 0x2E, 0x14)  # (B, G, R): darker than the icon's disc
DISC = (0xC4, 0x72, 0x3A)  # lighter than the band, so the disc shows on it


def colour(index):
    if index == make_icon.TRANSPARENT:
        return BAND
    if index == make_icon.DISC:
        return DISC
    return make_icon.COLOURS[index]


def icon_pixel(column, row):
    """The icon's pixel at column, row of its square, averaged over samples."""
    total = [0, 0, 0]
    size = ICON_SIZE * SAMPLES
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            index = make_icon.pixel(size, column * SAMPLES + sx, row * SAMPLES + sy)
            for channel, value in enumerate(colour(index)):
                total[channel] += value
    return tuple(value // (SAMPLES * SAMPLES) for value in total)


def main():
    left = (WIDTH - ICON_SIZE) // 2
    rows = []
    for row in range(HEIGHT):
        line = bytearray()
        for column in range(WIDTH):
            inside = left <= column < left + ICON_SIZE and ICON_TOP <= row < ICON_TOP + ICON_SIZE
            line += bytes(icon_pixel(column - left, row - ICON_TOP) if inside else BAND)
        line += b"\0" * ((4 - len(line) % 4) % 4)
        rows.append(bytes(line))
    pixels = b"".join(reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    with open(sys.argv[1], "wb") as f:
        f.write(file_header + header + pixels)


if __name__ == "__main__":
    main()
