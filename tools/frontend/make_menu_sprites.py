#!/usr/bin/env python3
"""Writes the menus' white picture sprites, which images tint with their colour: the profile
pictures (a bus front, a steering wheel, a chequered flag, a trophy, a star, a road sign) and the
icons of the buttons and badges (a padlock, a check mark, a star, the selection ring).

    python3 tools/frontend/make_menu_sprites.py      # writes assets/textures/ui/menu/*.png
"""
import math
import pathlib
import struct
import zlib

SIZE = 128
OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "textures" / "ui" / "menu"


def png(path, coverage):
    """White with coverage(u, v) as alpha, u and v 0..1 from the top left, 4x4 samples a pixel."""
    rows = b""
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            hits = sum(coverage((x + (i + 0.5) / 4) / SIZE, (y + (j + 0.5) / 4) / SIZE)
                       for i in range(4) for j in range(4))
            row += bytes([255, 255, 255, round(hits / 16 * 255)])
        rows += bytes(row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                     + chunk(b"IEND", b""))


def box(u, v, x0, y0, x1, y1, r=0.0):
    cx, cy = min(max(u, x0 + r), x1 - r), min(max(v, y0 + r), y1 - r)
    return math.hypot(u - cx, v - cy) <= r if r else x0 <= u <= x1 and y0 <= v <= y1


def disc(u, v, cx, cy, r):
    return math.hypot(u - cx, v - cy) <= r


def bus_front(u, v):
    body = box(u, v, 0.22, 0.14, 0.78, 0.80, 0.08)
    screen = box(u, v, 0.29, 0.22, 0.71, 0.50, 0.04)
    lamps = disc(u, v, 0.33, 0.66, 0.05) or disc(u, v, 0.67, 0.66, 0.05)
    wheels = box(u, v, 0.27, 0.78, 0.37, 0.88, 0.03) or box(u, v, 0.63, 0.78, 0.73, 0.88, 0.03)
    return (body and not screen and not lamps) or wheels


def steering_wheel(u, v):
    d = math.hypot(u - 0.5, v - 0.5)
    ring = 0.26 <= d <= 0.36
    hub = d <= 0.09
    angle = math.atan2(v - 0.5, u - 0.5)
    spoke = d <= 0.3 and any(abs(math.sin(angle - a)) * d <= 0.035 and math.cos(angle - a) > 0
                             for a in (math.pi / 2, math.pi / 2 + 2.2, math.pi / 2 - 2.2))
    return ring or hub or spoke


def chequered_flag(u, v):
    pole = box(u, v, 0.22, 0.14, 0.28, 0.88)
    if 0.28 <= u <= 0.80 and 0.16 <= v <= 0.56:
        wave = 0.03 * math.sin((u - 0.28) * 12)
        i, j = int((u - 0.28) / 0.13), int((v - 0.16 + wave) / 0.1)
        return (i + j) % 2 == 0
    return pole


def trophy(u, v):
    cup = box(u, v, 0.30, 0.16, 0.70, 0.30) or (0.30 <= v <= 0.52 and abs(u - 0.5) <= 0.20 * (1 - (v - 0.30) / 0.40))
    handles = (0.06 <= math.hypot(u - 0.28, v - 0.30) <= 0.11 and u < 0.3) or \
              (0.06 <= math.hypot(u - 0.72, v - 0.30) <= 0.11 and u > 0.7)
    stem = box(u, v, 0.46, 0.50, 0.54, 0.70)
    base = box(u, v, 0.32, 0.70, 0.68, 0.84, 0.03)
    return cup or handles or stem or base


def star(u, v):
    x, y = u - 0.5, v - 0.52
    angle, d = math.atan2(y, x), math.hypot(x, y)
    k = (angle + math.pi / 2) % (2 * math.pi / 5) / (2 * math.pi / 5)
    edge = 0.38 * (1 - 0.62 * (1 - abs(2 * k - 1)))
    return d <= edge


def road_sign(u, v):
    x, y = abs(u - 0.5), v - 0.5
    diamond = x + abs(y) <= 0.38
    inner = x + abs(y) <= 0.29
    arrow = (box(u, v, 0.46, 0.40, 0.54, 0.64)) or (v <= 0.42 and v >= 0.28 and abs(u - 0.5) <= (v - 0.28) * 0.9)
    return (diamond and not inner) or arrow


def padlock(u, v):
    shackle = 0.13 <= math.hypot(u - 0.5, v - 0.42) <= 0.21 and v <= 0.46
    body = box(u, v, 0.24, 0.44, 0.76, 0.86, 0.06)
    keyhole = disc(u, v, 0.5, 0.60, 0.055) or box(u, v, 0.475, 0.60, 0.525, 0.74)
    return shackle or (body and not keyhole)


def check_mark(u, v):
    def near(ax, ay, bx, by, w):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(u - ax - t * dx, v - ay - t * dy) <= w
    return near(0.2, 0.52, 0.42, 0.74, 0.075) or near(0.42, 0.74, 0.82, 0.28, 0.075)


def ring(u, v):
    return 0.40 <= math.hypot(u - 0.5, v - 0.5) <= 0.5


PICTURES = [("Avatar0", bus_front), ("Avatar1", steering_wheel), ("Avatar2", chequered_flag),
            ("Avatar3", trophy), ("Avatar4", star), ("Avatar5", road_sign),
            ("Lock", padlock), ("Check", check_mark), ("Star", star), ("Ring", ring)]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, shape in PICTURES:
        png(OUT / f"{name}.png", shape)
        print(f"wrote {(OUT / name).relative_to(OUT.parents[3])}.png")


if __name__ == "__main__":
    main()
