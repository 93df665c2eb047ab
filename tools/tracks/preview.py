"""Draws the four layouts into one PNG, for a designer's look: python3 preview.py out.png

The finish line is the red mark, the direction of travel the blue one.
"""

import math
import struct
import sys
import zlib

from layouts import LAYOUTS, lap, length

SIZE = 1000
CELL = SIZE // 2


def write_png(path, width, height, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def main(path):
    pixels = [235] * (SIZE * SIZE * 3)

    def dot(x, y, colour, radius):
        for dy in range(-radius, radius + 1):
            for dx in range(-radius, radius + 1):
                px, py = int(x) + dx, int(y) + dy
                if 0 <= px < SIZE and 0 <= py < SIZE:
                    i = (py * SIZE + px) * 3
                    pixels[i:i + 3] = colour

    for k, (name, segments) in enumerate(LAYOUTS.items()):
        points = lap(segments)
        xs, zs = [p[0] for p in points], [p[1] for p in points]
        print(f"{name}: lap {length(points):.0f} m, {max(xs) - min(xs):.0f} m x {max(zs) - min(zs):.0f} m")
        scale = (CELL - 60) / max(max(xs) - min(xs), max(zs) - min(zs))
        ox, oy = (k % 2) * CELL + 30, (k // 2) * CELL + CELL - 30

        def to_screen(x, z):
            return ox + (x - min(xs)) * scale, oy - (z - min(zs)) * scale

        for x, z in points:
            dot(*to_screen(x, z), (40, 40, 40), 2)
        dot(*to_screen(*points[0]), (220, 0, 0), 6)
        dot(*to_screen(*points[30]), (0, 0, 220), 4)
    write_png(path, SIZE, SIZE, pixels)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "layouts.png")
