#!/usr/bin/env python3
"""Writes the UI's plain sprites: white shapes with soft edges that images tint with their colour.

    python3 tools/make_ui_sprites.py        # writes assets/textures/ui/*.png
"""
import math
import pathlib
import struct
import zlib

SIZE = 64
OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "textures" / "ui"


def png(path, coverage):
    """An RGBA picture, white with coverage(x, y) as alpha, pixel centres at +0.5."""
    rows = b""
    for y in range(SIZE):
        row = bytearray([0])  # no filter
        for x in range(SIZE):
            a = max(0.0, min(1.0, coverage(x + 0.5, y + 0.5)))
            row += bytes([255, 255, 255, round(a * 255)])
        rows += bytes(row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def circle(x, y):
    # One pixel of soft edge keeps the disc round when scaled.
    r = SIZE / 2 - 1
    return r - math.hypot(x - SIZE / 2, y - SIZE / 2) + 0.5


def rounded_box(x, y, radius=16):
    cx = min(max(x, radius), SIZE - radius)
    cy = min(max(y, radius), SIZE - radius)
    return radius - math.hypot(x - cx, y - cy) + 0.5


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    png(OUT / "Circle.png", circle)
    png(OUT / "RoundedBox.png", rounded_box)


if __name__ == "__main__":
    main()
