#!/usr/bin/env python3
"""Writes the race HUD's sprites: the speedometer dial and its needle.

    python3 tools/hud/make_hud_sprites.py      # writes assets/textures/hud/*.png

The dial's scale runs clockwise from 20 degrees below 9 o'clock over the top to 20 degrees
below 3 o'clock, 240 degrees, as the HUD turns the needle. The needle points left with its
pivot at its right end, so an angle of 0 on screen points it at 9 o'clock.
"""
import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "textures" / "hud"
SAMPLES = 4  # per axis, for smooth edges


def png(path, width, height, colour_at):
    """An RGBA picture; colour_at(x, y) gives (r, g, b, a) in 0..1 with y down from the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = colour_at(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [acc[k] / acc[3] for k in range(3)]
            else:
                rgb = [1.0, 1.0, 1.0]
            rows += bytes([round(max(0.0, min(1.0, v)) * 255) for v in rgb + [alpha]])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                     + chunk(b"IEND", b""))


CLEAR = (0.0, 0.0, 0.0, 0.0)
DIAL_SIZE = 256
START = 200.0   # screen degrees, counter-clockwise from 3 o'clock
SWEEP = 240.0   # clockwise
RED_FROM = 0.8  # the last fifth of the scale is red


def dial(x, y):
    c = DIAL_SIZE / 2
    dx, dy = x - c, c - y
    r = math.hypot(dx, dy)
    if r > c - 1:
        return CLEAR
    # How far along the scale (0 at the start, 1 at the end) this direction lies.
    angle = math.degrees(math.atan2(dy, dx))
    along = ((START - angle) % 360.0) / SWEEP
    on_scale = along <= 1.0
    rim = c - 4
    if on_scale and rim - 10 <= r <= rim:
        red = along >= RED_FROM
        return (1.0, 0.25, 0.2, 1.0) if red else (1.0, 1.0, 1.0, 1.0)
    if on_scale:
        # Ticks: a long one every tenth of the scale, a short one between.
        tenth = along * 10
        nearest = round(tenth * 2) / 2
        arc = abs(tenth - nearest) * SWEEP / 10 * math.pi / 180 * r  # distance along the arc, pixels
        major = abs(nearest - round(nearest)) < 1e-6
        inner = rim - (34 if major else 22)
        if inner <= r < rim - 10 and arc <= (2.2 if major else 1.4):
            red = along >= RED_FROM - 1e-6
            return (1.0, 0.25, 0.2, 1.0) if red else (1.0, 1.0, 1.0, 0.95)
    # A dark glass face so the figures read over any scenery.
    return (0.02, 0.03, 0.06, 0.62)


NEEDLE_W, NEEDLE_H = 128, 16


def needle(x, y):
    # Tip at the left, widest at the right end where it pivots.
    half = 1.0 + 6.0 * (x / NEEDLE_W)
    if abs(y - NEEDLE_H / 2) > half:
        return CLEAR
    return (1.0, 0.36, 0.12, 1.0)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    png(OUT / "Dial.png", DIAL_SIZE, DIAL_SIZE, dial)
    png(OUT / "Needle.png", NEEDLE_W, NEEDLE_H, needle)
    print(f"wrote {OUT}")


if __name__ == "__main__":
    main()
