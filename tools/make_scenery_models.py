#!/usr/bin/env python3
"""Writes what stands beside the tracks to assets/models/scenery/: trees, houses, blocks of
flats, warehouses, shops and a grandstand, flat-shaded and vertex-coloured so each kind draws
with one shared material (materials/Scenery.json) and every copy of it in one instanced call.

Models stand on y = 0 and face +z (their front, where doors and the grandstand's seats look).

Run from anywhere: python3 tools/make_scenery_models.py
"""

import math
import random
from pathlib import Path

from meshkit import Model, hex_colour, shade

OUT = Path(__file__).resolve().parent.parent / "assets" / "models" / "scenery"

BARK = hex_colour("#5a4330")
PINE = hex_colour("#2f5a2e")
LEAVES = hex_colour("#4f8a3a")
BIRCH_BARK = hex_colour("#d8d4c8")
BIRCH_LEAVES = hex_colour("#7fa84a")
WINDOW = hex_colour("#2a3a48")
WINDOW_LIT = hex_colour("#6f8ca3")
FRAME = hex_colour("#e9e6de")
DOOR = hex_colour("#5b3a26")
ROOF_TILE = hex_colour("#8e3b2b")
ROOF_SLATE = hex_colour("#4b5058")
CONCRETE = hex_colour("#a7a49c")
DARK = hex_colour("#34383d")
DECAL = 0.02


def jitter(rng, colour, amount=0.08):
    return shade(colour, 1 + rng.uniform(-amount, amount))


def pine(seed):
    rng = random.Random(seed)
    m = Model()
    m.cylinder_y(0, 2.2, 0.28, 0.2, 7, BARK)
    base, radius = 1.6, 2.6
    for k in range(3):
        m.cylinder_y(base, base + 3.4, radius, 0.0, 8, jitter(rng, shade(PINE, 1 + 0.08 * k)), phase=0.5 * k)
        m.cylinder_y(base - 0.01, base, radius, radius, 8, shade(PINE, 0.7), top=False, bottom=True, phase=0.5 * k)
        base += 2.0
        radius *= 0.75
    return m


def round_tree(seed, bark=BARK, leaves=LEAVES, height=1.0):
    """A trunk under a faceted crown: two cones base to base, and a smaller one to one side."""
    rng = random.Random(seed)
    m = Model()
    trunk = 2.6 * height
    m.cylinder_y(0, trunk + 0.6, 0.3, 0.2, 7, bark)
    crown = [(0.0, 0.0, 3.0 * height, 2.9), (1.1, 0.6, 2.1 * height, 1.9), (-0.8, -0.9, 2.3 * height, 2.0)]
    for k, (x, z, size, radius) in enumerate(crown):
        mid = trunk + size * 0.55 + (0.3 if k else 0)
        colour = jitter(rng, shade(leaves, 1 - 0.06 * k))
        m.cylinder_y(mid, mid + size * 0.75, radius, 0.0, 7, colour, centre=(x, z), phase=0.3 * k)
        m.cylinder_y(mid - size * 0.55, mid, radius * 0.45, radius, 7, shade(colour, 0.82), centre=(x, z), top=False,
                     bottom=True, phase=0.3 * k)
    return m


def windows_on(m, face, x0, x1, y0, y1, columns, rows, window=WINDOW, frame=FRAME, skip=()):
    """A grid of framed windows on one wall. `face` is (axis, value, sign): ("z", 5, 1) is the
    wall z = 5 facing +z."""
    axis, value, sign = face
    w = (x1 - x0) / columns
    h = (y1 - y0) / rows
    for c in range(columns):
        for r in range(rows):
            if (c, r) in skip:
                continue
            a, b = x0 + c * w + w * 0.2, x0 + (c + 1) * w - w * 0.2
            lo, hi = y0 + r * h + h * 0.22, y0 + (r + 1) * h - h * 0.18
            panel(m, axis, value + sign * DECAL, sign, a - 0.08, b + 0.08, lo - 0.08, hi + 0.08, frame)
            panel(m, axis, value + sign * DECAL * 2, sign, a, b, lo, hi, [window, window, WINDOW_LIT, WINDOW_LIT])


def panel(m, axis, value, sign, a, b, lo, hi, colour):
    if axis == "z":
        corners = [(a, lo, value), (b, lo, value), (b, hi, value), (a, hi, value)]
        m.polygon(corners, (0, 0, sign), colour)
    else:
        corners = [(value, lo, a), (value, lo, b), (value, hi, b), (value, hi, a)]
        m.polygon(corners, (sign, 0, 0), colour)


def house(wall, roof, seed):
    m = Model()
    w, d, h = 8.0, 7.0, 5.2
    m.box((-w / 2, 0, -d / 2), (w / 2, h, d / 2), wall, skip=("-y",))
    ridge = h + 3.0
    # The roof: two slopes over the long walls, gables filled in the wall's colour.
    eave = 0.4
    m.polygon([(-w / 2 - eave, h - 0.2, d / 2 + eave), (w / 2 + eave, h - 0.2, d / 2 + eave), (w / 2 + eave, ridge, 0),
               (-w / 2 - eave, ridge, 0)], (0, 0.7, 0.7), roof)
    m.polygon([(-w / 2 - eave, h - 0.2, -d / 2 - eave), (w / 2 + eave, h - 0.2, -d / 2 - eave),
               (w / 2 + eave, ridge, 0), (-w / 2 - eave, ridge, 0)], (0, 0.7, -0.7), shade(roof, 0.9))
    for x, sign in ((-w / 2, -1), (w / 2, 1)):
        m.polygon([(x, h, -d / 2), (x, h, d / 2), (x, ridge - 0.25, 0)], (sign, 0, 0), wall)
    m.polygon([(-w / 2 - eave, h - 0.2, d / 2 + eave), (w / 2 + eave, h - 0.2, d / 2 + eave),
               (w / 2 + eave, h - 0.2, -d / 2 - eave), (-w / 2 - eave, h - 0.2, -d / 2 - eave)], (0, -1, 0),
              shade(roof, 0.5))
    m.box((1.6, h + 0.8, -1.0), (2.4, ridge + 0.4, -0.2), shade(wall, 0.8))  # chimney
    windows_on(m, ("z", d / 2, 1), -w / 2 + 0.3, w / 2 - 0.3, 0.2, h - 0.3, 3, 2, skip={(1, 0)})
    windows_on(m, ("z", -d / 2, -1), -w / 2 + 0.3, w / 2 - 0.3, 0.2, h - 0.3, 3, 2)
    panel(m, "z", d / 2 + DECAL, 1, -0.55, 0.55, 0, 2.2, DOOR)
    return m


def flats(wall, seed, floors=6):
    m = Model()
    w, d = 18.0, 11.0
    h = floors * 3.0 + 0.6
    m.box((-w / 2, 0, -d / 2), (w / 2, h, d / 2), wall, skip=("-y",), faces={"+y": CONCRETE})
    m.box((-w / 2, h, -d / 2), (w / 2, h + 0.6, -d / 2 + 0.3), shade(wall, 0.85))
    m.box((-w / 2, h, d / 2 - 0.3), (w / 2, h + 0.6, d / 2), shade(wall, 0.85))
    m.box((-1.5, h, -1.5), (1.5, h + 2.2, 1.5), CONCRETE)  # the lift's housing
    for face in (("z", d / 2, 1), ("z", -d / 2, -1)):
        windows_on(m, face, -w / 2 + 0.4, w / 2 - 0.4, 0.3, h - 0.4, 6, floors, skip={(2, 0), (3, 0)} if face[2] > 0 else ())
    for face in (("x", w / 2, 1), ("x", -w / 2, -1)):
        windows_on(m, face, -d / 2 + 0.5, d / 2 - 0.5, 0.3, h - 0.4, 3, floors)
    panel(m, "z", d / 2 + DECAL, 1, -2.2, 2.2, 0, 2.6, WINDOW)
    return m


def warehouse(wall, seed):
    m = Model()
    w, d, h = 26.0, 16.0, 7.5
    m.box((-w / 2, 0, -d / 2), (w / 2, h, d / 2), wall, skip=("-y", "+y"))
    ridge = h + 1.6
    roof = ROOF_SLATE
    m.polygon([(-w / 2 - 0.3, h, d / 2 + 0.3), (w / 2 + 0.3, h, d / 2 + 0.3), (w / 2 + 0.3, ridge, 0),
               (-w / 2 - 0.3, ridge, 0)], (0, 0.9, 0.2), roof)
    m.polygon([(-w / 2 - 0.3, h, -d / 2 - 0.3), (w / 2 + 0.3, h, -d / 2 - 0.3), (w / 2 + 0.3, ridge, 0),
               (-w / 2 - 0.3, ridge, 0)], (0, 0.9, -0.2), shade(roof, 0.9))
    for x, sign in ((-w / 2, -1), (w / 2, 1)):
        m.polygon([(x, h, -d / 2), (x, h, d / 2), (x, ridge, 0)], (sign, 0, 0), wall)
    # Ribs up the walls and roller doors at the front.
    for k in range(1, 13):
        x = -w / 2 + k * w / 13
        panel(m, "z", d / 2 + DECAL, 1, x - 0.12, x + 0.12, 0, h, shade(wall, 0.82))
        panel(m, "z", -d / 2 - DECAL, -1, x - 0.12, x + 0.12, 0, h, shade(wall, 0.82))
    for x in (-7.0, 0.0, 7.0):
        panel(m, "z", d / 2 + DECAL * 2, 1, x - 2.2, x + 2.2, 0, 4.6, DARK)
        for k in range(8):
            y = 0.3 + k * 0.55
            panel(m, "z", d / 2 + DECAL * 3, 1, x - 2.1, x + 2.1, y, y + 0.06, shade(DARK, 1.5))
    windows_on(m, ("x", w / 2, 1), -d / 2 + 1, d / 2 - 1, 4.8, h - 0.3, 4, 1)
    return m


def shop(wall, awning, seed):
    m = Model()
    w, d, h = 12.0, 9.0, 7.0
    m.box((-w / 2, 0, -d / 2), (w / 2, h, d / 2), wall, skip=("-y",), faces={"+y": CONCRETE})
    m.box((-w / 2, h, d / 2 - 0.25), (w / 2, h + 0.9, d / 2), shade(wall, 0.9))  # the parapet over the front
    panel(m, "z", d / 2 + DECAL, 1, -w / 2 + 0.5, w / 2 - 0.5, 0.3, 3.0, [WINDOW, WINDOW, WINDOW_LIT, WINDOW_LIT])
    panel(m, "z", d / 2 + DECAL * 2, 1, -0.9, 0.9, 0, 2.6, DARK)
    # A striped awning over the shop window.
    for k in range(12):
        x0 = -w / 2 + 0.4 + k * (w - 0.8) / 12
        x1 = x0 + (w - 0.8) / 12
        colour = awning if k % 2 == 0 else FRAME
        m.polygon([(x0, 3.6, d / 2 + 0.02), (x1, 3.6, d / 2 + 0.02), (x1, 3.0, d / 2 + 1.6), (x0, 3.0, d / 2 + 1.6)],
                  (0, 0.94, 0.35), colour)
        m.polygon([(x0, 3.0, d / 2 + 1.6), (x1, 3.0, d / 2 + 1.6), (x1, 2.7, d / 2 + 1.6), (x0, 2.7, d / 2 + 1.6)],
                  (0, 0, 1), colour)
    windows_on(m, ("z", d / 2, 1), -w / 2 + 0.4, w / 2 - 0.4, 3.9, h - 0.2, 4, 1)
    windows_on(m, ("z", -d / 2, -1), -w / 2 + 0.4, w / 2 - 0.4, 0.4, h - 0.2, 4, 2)
    return m


def grandstand():
    """Seats stepping up away from the track (the front, +z), under a roof on posts."""
    m = Model()
    w, rows = 40.0, 8
    seat_colours = [hex_colour("#2c5fa8"), hex_colour("#e8e9ec"), hex_colour("#c8102e")]
    depth, rise = 0.9, 0.55
    front = rows * depth / 2
    for r in range(rows):
        z1 = front - r * depth
        y1 = 0.8 + (r + 1) * rise
        m.box((-w / 2, 0, z1 - depth), (w / 2, y1, z1), CONCRETE, skip=("-y",), faces={"+y": seat_colours[r % 3]})
    back = front - rows * depth
    top = 0.8 + rows * rise
    roof = top + 3.2
    for x in (-w / 2 + 0.3, -w / 6, w / 6, w / 2 - 0.3):
        m.box((x - 0.15, top, back), (x + 0.15, roof, back + 0.3), DARK)
    m.polygon([(-w / 2 - 0.5, roof, back - 0.5), (w / 2 + 0.5, roof, back - 0.5), (w / 2 + 0.5, roof - 0.6, front + 0.5),
               (-w / 2 - 0.5, roof - 0.6, front + 0.5)], (0, 1, 0.1), shade(CONCRETE, 1.1))
    m.polygon([(-w / 2 - 0.5, roof - 0.02, back - 0.5), (w / 2 + 0.5, roof - 0.02, back - 0.5),
               (w / 2 + 0.5, roof - 0.62, front + 0.5), (-w / 2 - 0.5, roof - 0.62, front + 0.5)], (0, -1, -0.1),
              shade(CONCRETE, 0.6))
    m.box((-w / 2, 0, back - 0.2), (w / 2, roof - 0.05, back), shade(CONCRETE, 0.85))
    return m


def gantry():
    """The start and finish gantry: two posts outside the barriers and a chequered beam high
    over the road, its faces along z (across the road when it stands at the line)."""
    m = Model()
    span, post, low, high = 14.5, 0.45, 9.0, 10.8
    steel = hex_colour("#b8bcc2")
    for x in (-span, span):
        m.box((x - post, 0, -post), (x + post, high, post), steel, skip=("-y",))
        m.box((x - post - 0.3, 0, -post - 0.3), (x + post + 0.3, 0.6, post + 0.3), CONCRETE, skip=("-y",))
    m.box((-span - post, low, -0.5), (span + post, high, 0.5), shade(steel, 0.8))
    # Chequers on both faces, two rows, and a red band under them.
    squares = 36
    width = 2 * span / squares
    for sign in (-1, 1):
        z = sign * (0.5 + DECAL)
        for k in range(squares):
            for row, (y0, y1) in enumerate(((low + 0.85, low + 1.3), (low + 1.3, high - 0.05))):
                colour = hex_colour("#111111") if (k + row) % 2 else hex_colour("#f4f4f0")
                panel(m, "z", z, sign, -span + k * width, -span + (k + 1) * width, y0, y1, colour)
        panel(m, "z", z, sign, -span, span, low + 0.1, low + 0.8, hex_colour("#c8102e"))
    return m


MODELS = {
    "Pine": lambda: pine(1),
    "Oak": lambda: round_tree(2),
    "Birch": lambda: round_tree(3, BIRCH_BARK, BIRCH_LEAVES, 1.2),
    "HouseCream": lambda: house(hex_colour("#e6dcc3"), ROOF_TILE, 4),
    "HouseBrick": lambda: house(hex_colour("#9c5a43"), ROOF_SLATE, 5),
    "Flats": lambda: flats(hex_colour("#c9c2b4"), 6),
    "Warehouse": lambda: warehouse(hex_colour("#7d8a93"), 7),
    "Shop": lambda: shop(hex_colour("#d9cbb0"), hex_colour("#2f7a4a"), 8),
    "Grandstand": grandstand,
    "Gantry": gantry,
}


def model_path(name):
    return f"models/scenery/{name}.obj"


def main():
    for name, make in MODELS.items():
        make().write_obj(OUT / f"{name}.obj", f"{name}: written by tools/make_scenery_models.py")
        print(f"wrote assets/{model_path(name)}")


if __name__ == "__main__":
    main()
