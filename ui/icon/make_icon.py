#!/usr/bin/env python3
"""Writes MainIcon.ico, the program's icon: one 32 x 32 image in 16 colours.

The picture is a globe with a grid of meridians and parallels and a marked point: the
converter's coordinates on the earth. Run it from anywhere; it writes beside itself.
"""

import math
import os
import struct

SIZE = 32

# The 16 standard colours, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_BLUE, RED, GREEN, BLUE, WHITE = 0, 4, 9, 10, 12, 15


def pixel(x, y):
    """The colour index at (x, y), counted from the top left, or None where transparent."""
    cx = cy = (SIZE - 1) / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 15.5:
        return None
    if r > 14.5:
        return BLACK
    if math.hypot(x - 20, y - 11) <= 2.2:
        return RED
    # Parallels every 30 degrees and meridians every 30 degrees on an upright globe.
    lat = math.degrees(math.asin(max(-1.0, min(1.0, -dy / 14.5))))
    half = math.sqrt(max(0.0, 14.5 ** 2 - dy ** 2))
    lon = math.degrees(math.asin(max(-1.0, min(1.0, dx / half)))) if half else 0.0
    near_parallel = min(abs(lat - p) for p in (-60, -30, 0, 30, 60)) < 2.5
    near_meridian = min(abs(lon - m) for m in (-60, -30, 0, 30, 60)) < 4.0
    if near_parallel or near_meridian:
        return WHITE
    # A rough continent on the left half.
    if -45 < lon < -5 and -20 < lat < 50:
        return GREEN
    return BLUE if dx + dy < 8 else DARK_BLUE


def icon_bytes():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    colours = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps run bottom up
        for x in range(0, SIZE, 2):
            left, right = row[x] or 0, row[x + 1] or 0
            colours.append(left << 4 | right)
        bits = 0
        for x, value in enumerate(row):
            if value is None:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(colours) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "MainIcon.ico")
    with open(target, "wb") as out:
        out.write(icon_bytes())
