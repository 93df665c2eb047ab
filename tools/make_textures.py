#!/usr/bin/env python3
"""Writes the track's textures to assets/textures/: grass, asphalt (with its edge lines),
dirt and the barrier's painted blocks. Every one tiles seamlessly and comes from seeded
noise, so the same script always writes the same pictures.

Run from anywhere: python3 tools/make_textures.py
"""

import math
import random
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures"


def write_png(path, width, height, rgb):
    """`rgb` is rows from the top, each a list of (r, g, b) floats 0..1."""
    raw = bytearray()
    for row in rgb:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((clamp8(r), clamp8(g), clamp8(b)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                     chunk(b"IEND", b""))


def clamp8(v):
    return max(0, min(255, int(round(v * 255))))


class TileNoise:
    """Value noise that repeats every `period` cells, summed over octaves."""

    def __init__(self, seed, period):
        rng = random.Random(seed)
        self.period = period
        self.octaves = []
        p = period
        for _ in range(4):
            self.octaves.append((p, [[rng.random() for _ in range(p)] for _ in range(p)]))
            p *= 2

    def at(self, u, v, octaves=4, falloff=0.5):
        total, weight, amplitude = 0.0, 0.0, 1.0
        for p, grid in self.octaves[:octaves]:
            total += amplitude * sample(grid, p, u * p, v * p)
            weight += amplitude
            amplitude *= falloff
        return total / weight


def sample(grid, p, x, y):
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = smooth(x - x0), smooth(y - y0)
    a = grid[y0 % p][x0 % p]
    b = grid[y0 % p][(x0 + 1) % p]
    c = grid[(y0 + 1) % p][x0 % p]
    d = grid[(y0 + 1) % p][(x0 + 1) % p]
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


def smooth(t):
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def rgb(text):
    return tuple(int(text[k:k + 2], 16) / 255.0 for k in (1, 3, 5))


def grass(size=256):
    noise = TileNoise(11, 4)
    fine = TileNoise(12, 32)
    rng = random.Random(13)
    dark, light, dry = rgb("#4a7a34"), rgb("#6f9c45"), rgb("#9a9a55")
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = x / size, y / size
            patch = noise.at(u, v, 4)
            blade = fine.at(u, v, 2)
            c = mix(dark, light, min(1.0, max(0.0, (patch - 0.3) * 1.8)))
            c = mix(c, dry, max(0.0, patch - 0.62) * 1.6)
            c = tuple(k * (0.86 + 0.28 * blade) for k in c)
            if rng.random() < 0.04:
                c = tuple(k * rng.uniform(0.75, 1.2) for k in c)
            row.append(c)
        rows.append(row)
    return rows


def asphalt(size=256):
    """Across the road (u) the edge lines; along it (v) the grain repeats."""
    noise = TileNoise(21, 8)
    fine = TileNoise(22, 64)
    rng = random.Random(23)
    base = rgb("#46494e")
    line = rgb("#e8e6df")
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = x / size, y / size
            grain = fine.at(u, v, 2)
            stain = noise.at(u, v, 3)
            c = tuple(k * (0.82 + 0.3 * grain) * (0.9 + 0.2 * stain) for k in base)
            # Darker where the wheels run, in the middle of each lane.
            for track in (0.14, 0.36, 0.64, 0.86):
                c = tuple(k * (1 - 0.12 * math.exp(-((u - track) / 0.05) ** 2)) for k in c)
            if rng.random() < 0.05:
                c = tuple(k * rng.uniform(0.7, 1.35) for k in c)
            if 0.03 <= u <= 0.05 or 0.95 <= u <= 0.97:
                wear = 0.85 + 0.15 * grain
                c = mix(c, line, wear)
            row.append(c)
        rows.append(row)
    return rows


def dirt(size=256):
    noise = TileNoise(31, 4)
    fine = TileNoise(32, 32)
    rng = random.Random(33)
    dark, light = rgb("#5f5344"), rgb("#948572")
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = x / size, y / size
            c = mix(dark, light, noise.at(u, v, 4))
            c = tuple(k * (0.85 + 0.3 * fine.at(u, v, 2)) for k in c)
            if rng.random() < 0.08:
                c = tuple(k * rng.uniform(0.65, 1.4) for k in c)
            row.append(c)
        rows.append(row)
    return rows


def barrier(width=256, height=64):
    """One 4 m length of wall: a red and a white block on a concrete foot, v = 0 at the foot."""
    fine = TileNoise(41, 32)
    red, white, concrete = rgb("#c62f2a"), rgb("#ecebe6"), rgb("#8d8f91")
    rows = []
    for y in range(height):
        row = []
        t = 1 - y / (height - 1)  # picture rows go from the top; t is height up the wall
        for x in range(width):
            u = x / width
            grain = 0.9 + 0.2 * fine.at(u, t, 2)
            if t < 0.18:
                c = concrete
            else:
                c = red if u < 0.5 else white
                if abs(u - 0.5) < 0.008 or u < 0.008 or u > 0.992:
                    c = tuple(k * 0.6 for k in c)  # the joint between blocks
            if t > 0.94:
                c = tuple(k * 0.75 for k in c)
            row.append(tuple(k * grain for k in c))
        rows.append(row)
    return rows


def main():
    for name, make in (("grass", grass), ("asphalt", asphalt), ("dirt", dirt), ("barrier", barrier)):
        rows = make()
        write_png(OUT / f"{name}.png", len(rows[0]), len(rows), rows)
        print(f"wrote assets/textures/{name}.png")


if __name__ == "__main__":
    main()
