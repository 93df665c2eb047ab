#!/usr/bin/env python3
"""Writes the icons of the on-screen driving controls: white shapes on clear ground that the
buttons tint, drawn at 4x4 samples a pixel so the edges stay smooth when scaled.

    python3 tools/hud/make_control_icons.py     # writes assets/textures/ui/controls/*.png
"""
import math
import pathlib
import struct
import zlib

SIZE = 96
SAMPLES = 4
OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "textures" / "ui" / "controls"


def png(path, inside):
    """An RGBA picture, white where inside(x, y) holds (x, y in 0..1, y down), clear elsewhere."""
    rows = b""
    for py in range(SIZE):
        row = bytearray([0])  # no filter
        for px in range(SIZE):
            hits = sum(inside((px + (sx + 0.5) / SAMPLES) / SIZE, (py + (sy + 0.5) / SAMPLES) / SIZE)
                       for sx in range(SAMPLES) for sy in range(SAMPLES))
            row += bytes([255, 255, 255, round(255 * hits / SAMPLES ** 2)])
        rows += bytes(row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                     + chunk(b"IEND", b""))


def polygon(points):
    def inside(x, y):
        hit = False
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def ring(cx, cy, outer, inner, gap_from=None, gap_to=None):
    """A ring, optionally open between two angles (degrees, 0 right, growing clockwise on screen)."""
    def inside(x, y):
        r = math.hypot(x - cx, y - cy)
        if not inner <= r <= outer:
            return False
        if gap_from is None:
            return True
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return not gap_from <= a <= gap_to
    return inside


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


ICONS = {
    "ArrowLeft": polygon([(0.18, 0.5), (0.72, 0.16), (0.72, 0.84)]),
    "ArrowRight": polygon([(0.82, 0.5), (0.28, 0.16), (0.28, 0.84)]),
    "Pause": union(box(0.26, 0.2, 0.42, 0.8), box(0.58, 0.2, 0.74, 0.8)),
    # A circular arrow: going round again.
    "Respawn": union(ring(0.5, 0.52, 0.34, 0.22, 275, 340),
                     polygon([(0.5, 0.06), (0.5, 0.36), (0.72, 0.21)])),
    # A camera body with its lens cut out and a viewfinder bump.
    "Camera": lambda x, y: (box(0.12, 0.32, 0.88, 0.78)(x, y) or box(0.36, 0.22, 0.64, 0.32)(x, y))
    and not ring(0.5, 0.55, 0.17, 0.1)(x, y),
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, shape in ICONS.items():
        png(OUT / f"{name}.png", shape)
        print(f"wrote {(OUT / (name + '.png')).relative_to(OUT.parents[3])}")


if __name__ == "__main__":
    main()
