"""The buses' looks: a body model per bus (paint, livery stripe, window bands, windscreen,
doors, bumpers, lamps, wheel wells) and one wheel model (tyre and hub) that every bus shares,
written to assets/models/buses/. make_buses.py calls this with its BUSES table, so a body
always fits the physics hull and the wheels it is built around.

Models are in the bus's space: origin on the road under the middle of the bus, +z forward.
"""

import math
from pathlib import Path

from bus_cab import cab, open_windscreen, write_driver_models, write_windscreen
from meshkit import Model, edge_normal, hex_colour, mix, shade

OUT = Path(__file__).resolve().parent.parent / "assets" / "models" / "buses"

CLEARANCE = 0.45   # the body's underside, as the physics hull has it
DECAL = 0.012      # how far paint-on parts stand off a face, clear of depth fighting

GLASS_TOP = hex_colour("#5d7386")     # sky caught in the upper part of a pane
GLASS_BOTTOM = hex_colour("#141c24")
BLACK = hex_colour("#181818")
TRIM = hex_colour("#2b2d30")
WELL = hex_colour("#101010")
HEADLAMP = hex_colour("#fff6d8")
INDICATOR = hex_colour("#ff9a1a")
TAIL_LENS = hex_colour("#5a0b0b")
PLATE_FRONT = hex_colour("#f4f4ee")
PLATE_REAR = hex_colour("#f5c518")
DESTINATION = hex_colour("#ffb020")
CHROME = hex_colour("#c9ced4")
TYRE = hex_colour("#1c1c1c")
TYRE_WALL = hex_colour("#262626")
WHITE = (1.0, 1.0, 1.0)
# The rims' tones, tinted by each rim's material.
RIM_FACE = hex_colour("#d8d8d8")
RIM_LIGHT = WHITE
RIM_DARK = hex_colour("#4a4a4a")

# Per bus: how its body is shaped and painted. Window bands are (bottom, top) heights; doors
# stand on the right-hand (+x) side, given as (centre from the front, width).
STYLES = {
    "CityBus": dict(livery="#1f4e79", roof="#f2f2ee", stripe=(1.05, 1.3), windows=[(1.45, 2.6)],
                    windscreen=(1.0, 2.65), doors=[(0.95, 1.2), (5.6, 1.2)], nose="flat", roof_box=True,
                    grille=True),
    "Coach": dict(livery="#e8e9ec", roof="#2c5fa8", stripe=(1.2, 1.45), windows=[(1.75, 3.1)],
                  windscreen=(1.2, 3.3), doors=[(0.85, 0.9)], nose="raked", mirrors=True),
    "SchoolBus": dict(livery="#141414", roof="#f4f2ea", stripe=(1.35, 1.45), windows=[(1.6, 2.45)],
                      windscreen=(1.6, 2.6), doors=[(3.7, 0.8)], nose="hood", rub_rails=(0.85, 1.1),
                      roof_lamps=True),
    "DoubleDecker": dict(livery="#f1e6c8", roof="#c8102e", stripe=(2.2, 2.45), windows=[(1.3, 2.1), (2.6, 3.7)],
                         windscreen=(1.1, 2.1), upper_front=(2.6, 3.75), doors=[(1.0, 1.1)], nose="round"),
    "Minibus": dict(livery="#1a8f8a", roof="#f4f1e8", stripe=(1.0, 1.2), windows=[(1.45, 2.35)],
                    windscreen=(1.35, 2.5), doors=[(3.4, 1.0)], nose="van"),
}


def arches(design):
    rear = -design["length"] / 2 + design["rear_overhang"]
    front = rear + design["wheelbase"]
    return [front, rear]


def outline(design, style):
    """The upper body's side outline in (z, y), convex, from the arch line to the roof."""
    L, H = design["length"], design["height"]
    top_of_arch = 2 * design["radius"] + 0.12
    f, r = L / 2, -L / 2
    nose = style["nose"]
    if nose == "raked":
        return [(r, top_of_arch), (f, top_of_arch), (f, 1.3), (f - 0.45, H - 0.05), (f - 0.6, H), (r + 0.2, H),
                (r, H - 0.2)]
    if nose == "round":
        return [(r, top_of_arch), (f, top_of_arch), (f, H - 0.35), (f - 0.12, H - 0.1), (f - 0.35, H),
                (r + 0.35, H), (r + 0.12, H - 0.1), (r, H - 0.35)]
    if nose == "hood":
        f -= 1.5
    if nose == "van":
        return [(r, top_of_arch), (f, top_of_arch), (f, 1.2), (f - 0.35, 1.35), (f - 1.15, H - 0.08), (f - 1.3, H),
                (r + 0.12, H), (r, H - 0.12)]
    return [(r, top_of_arch), (f, top_of_arch), (f, H - 0.15), (f - 0.15, H), (r + 0.15, H), (r, H - 0.15)]


def on_plane_x(model, x, z0, z1, y0, y1, colour):
    """A rectangle painted on the side at x (facing away from the middle)."""
    side = 1 if x > 0 else -1
    x = x + side * DECAL
    model.polygon([(x, y0, z0), (x, y0, z1), (x, y1, z1), (x, y1, z0)], (side, 0, 0), colour)


def on_plane_z(model, z, x0, x1, y0, y1, colour):
    """A rectangle painted on the front (z > 0) or back."""
    side = 1 if z > 0 else -1
    z = z + side * DECAL
    model.polygon([(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)], (0, 0, side), colour)


def on_edge(model, a, b, t0, t1, x0, x1, colour, centre, lift=DECAL):
    """A rectangle along the outline edge a-b (in (z, y)), from t0 to t1 of its length."""
    n = edge_normal(a, b, centre)
    pa = (a[0] + (b[0] - a[0]) * t0, a[1] + (b[1] - a[1]) * t0)
    pb = (a[0] + (b[0] - a[0]) * t1, a[1] + (b[1] - a[1]) * t1)
    off = (n[2] * lift, n[1] * lift)
    za, ya = pa[0] + off[0], pa[1] + off[1]
    zb, yb = pb[0] + off[0], pb[1] + off[1]
    model.polygon([(x0, ya, za), (x1, ya, za), (x1, yb, zb), (x0, yb, zb)], n, colour)


def spans_without(z0, z1, holes):
    """The parts of z0..z1 outside every (a, b) hole."""
    spans, start = [], z0
    for a, b in sorted(holes):
        if b < z0 or a > z1:
            continue
        if a > start:
            spans.append((start, a))
        start = max(start, b)
    if start < z1:
        spans.append((start, z1))
    return spans


def glass(y0, y1, top_y0, top_y1):
    """Pane colours per corner of a rectangle from y0 to y1 in a band from top_y0 to top_y1."""
    def at(y):
        return mix(GLASS_BOTTOM, GLASS_TOP, max(0.0, min(1.0, (y - top_y0) / max(top_y1 - top_y0, 1e-6))) ** 1.6)
    return at(y0), at(y1)


def side_windows(model, x, z0, z1, band, doors, front):
    """Panes of about 1.3 m between pillars along a band, leaving the doors' places free."""
    y0, y1 = band
    blocked = [(front - c - w / 2 - 0.1, front - c + w / 2 + 0.1) for c, w in doors] if x > 0 else []
    spans = spans_without(z0, z1, blocked)
    bottom, top = glass(y0, y1, y0, y1)
    for s0, s1 in spans:
        count = max(1, round((s1 - s0) / 1.3))
        pitch = (s1 - s0) / count
        for k in range(count):
            a, b = s0 + k * pitch + 0.06, s0 + (k + 1) * pitch - 0.06
            if b - a < 0.3:
                continue
            side = 1 if x > 0 else -1
            xx = x + side * DECAL
            model.polygon([(xx, y0, a), (xx, y0, b), (xx, y1, b), (xx, y1, a)], (side, 0, 0), [bottom, bottom, top, top])


class Paint(tuple):
    """The bus's own paint: faces in it are lifted out of the body into the paint panels,
    which a material colours, so a bus can be repainted without touching its glass, lamps,
    livery or trim. Shades and mixes of it are plain colours and stay with the body."""


def body(design, style):
    m = Model()
    L, W, H = design["length"], design["width"], design["height"]
    paint = Paint(hex_colour(design["paint"]))
    livery = hex_colour(style["livery"])
    roof = hex_colour(style["roof"])
    radius = design["radius"]
    top_of_arch = 2 * radius + 0.12
    half = W / 2
    front, rear = L / 2, -L / 2

    # 1. The upper body, its roof painted apart.
    profile = outline(design, style)
    roof_edges = {k for k in range(len(profile))
                  if profile[k][1] >= H - 1e-6 and profile[(k + 1) % len(profile)][1] >= H - 1e-6}
    m.prism_x(profile, -half, half, paint, edge_colours={k: roof for k in roof_edges})
    cz = sum(p[0] for p in profile) / len(profile)
    cy = sum(p[1] for p in profile) / len(profile)

    # 2. The skirt below it, broken by the wheel openings; dark wells behind the wheels.
    gap = radius + 0.12
    axle_front, axle_rear = arches(design)
    body_front = front
    cuts = sorted([(axle_rear - gap, axle_rear + gap), (axle_front - gap, axle_front + gap)])
    edges = [rear] + [v for cut in cuts for v in cut] + [body_front]
    for k in range(0, len(edges), 2):
        z0, z1 = edges[k], edges[k + 1]
        faces = {}
        if k > 0:
            faces["-z"] = WELL
        if k + 2 < len(edges):
            faces["+z"] = WELL
        m.box((-half, CLEARANCE, z0), (half, top_of_arch, z1), paint, skip=("+y",), faces=faces)
    for z0, z1 in cuts:
        m.box((-(half - 0.45), CLEARANCE, z0), (half - 0.45, top_of_arch, z1), WELL, skip=("+y",))

    # 3. The school bus's bonnet.
    if style["nose"] == "hood":
        hood_back = front - 1.5
        m.prism_x([(hood_back, top_of_arch), (front, top_of_arch), (front, 1.45), (front - 0.15, 1.6),
                   (hood_back, 1.75)], -(half - 0.12), half - 0.12, paint)
        on_plane_z(m, front, -0.55, 0.55, 0.8, 1.35, BLACK)  # grille
        for x in (-0.7, 0.7):
            on_plane_z(m, front, x - 0.2, x + 0.2, 1.05, 1.3, HEADLAMP)

    # 4. Livery stripe along both sides and across the back, rub rails on the school bus.
    s0, s1 = style["stripe"]
    stripe_front = front if style["nose"] not in ("hood",) else front - 1.5
    doors = [(front - c - w / 2 - 0.06, front - c + w / 2 + 0.06) for c, w in style["doors"]]
    for x in (-half, half):
        keep_clear = doors if x > 0 else []
        if s0 < top_of_arch:
            for k in range(0, len(edges), 2):
                for a, b in spans_without(edges[k], edges[k + 1], keep_clear):
                    on_plane_x(m, x, a, b, s0, min(s1, top_of_arch), livery)
        if s1 > top_of_arch:
            z_front = stripe_front if style["nose"] not in ("raked", "van") else front - 0.05
            for a, b in spans_without(rear, z_front, keep_clear):
                on_plane_x(m, x, a, b, max(s0, top_of_arch), s1, livery)
        for rail in style.get("rub_rails", ()):
            for k in range(0, len(edges), 2):
                if rail + 0.07 < top_of_arch:
                    on_plane_x(m, x, edges[k], edges[k + 1], rail, rail + 0.07, BLACK)
    on_plane_z(m, rear, -half, half, s0, s1, livery)

    # 5. Side windows, doors, front and back glass.
    window_front = front - 0.25
    window_rear = rear + 0.3
    if style["nose"] == "raked":
        window_front = front - 0.75
    if style["nose"] == "hood":
        window_front = front - 1.7
    if style["nose"] == "van":
        window_front = front - 1.35
    for x in (-half, half):
        for band in style["windows"]:
            side_windows(m, x, window_rear, window_front, band, style["doors"], front)
    door_top = style["windows"][0][1]
    for centre, width in style["doors"]:
        z = front - centre
        bottom, top = glass(CLEARANCE + 0.12, door_top, CLEARANCE, door_top)
        for a, b in ((z - width / 2, z - 0.02), (z + 0.02, z + width / 2)):
            xx = half + DECAL
            m.polygon([(xx, CLEARANCE + 0.12, a), (xx, CLEARANCE + 0.12, b), (xx, door_top, b), (xx, door_top, a)],
                      (1, 0, 0), [bottom, bottom, top, top])
        on_plane_x(m, half + 0.001, z - width / 2 - 0.06, z + width / 2 + 0.06, door_top, door_top + 0.06, TRIM)

    w0, w1 = style["windscreen"]
    front_edges = [k for k in range(len(profile))
                   if profile[k][0] > cz and profile[(k + 1) % len(profile)][0] > cz - 0.5
                   and abs(edge_normal(profile[k], profile[(k + 1) % len(profile)], (cz, cy))[2]) > 0.35
                   and edge_normal(profile[k], profile[(k + 1) % len(profile)], (cz, cy))[2] > 0]
    for k in front_edges:
        a, b = profile[k], profile[(k + 1) % len(profile)]
        lo, hi = min(a[1], b[1]), max(a[1], b[1])
        y0, y1 = max(lo, w0), min(hi, w1)
        if y1 - y0 < 0.2:
            continue
        t0, t1 = (y0 - a[1]) / (b[1] - a[1]), (y1 - a[1]) / (b[1] - a[1])
        bottom, top = glass(y0, y1, w0, w1 + 0.4)
        on_edge(m, a, b, min(t0, t1), max(t0, t1), -half + 0.1, half - 0.1, [bottom, bottom, top, top]
                if t0 < t1 else [top, top, bottom, bottom], (cz, cy))
    if "upper_front" in style:
        u0, u1 = style["upper_front"]
        for x0, x1 in ((-half + 0.12, -0.06), (0.06, half - 0.12)):
            bottom, top = glass(u0, u1, u0, u1)
            m.polygon([(x0, u0, front + DECAL), (x1, u0, front + DECAL), (x1, u1, front + DECAL),
                       (x0, u1, front + DECAL)], (0, 0, 1), [bottom, bottom, top, top])
    # The destination board over the windscreen.
    if style["nose"] in ("flat", "round"):
        board_top = min(w1 + 0.32, (style.get("upper_front", (H,))[0]) - 0.05, H - 0.12)
        on_plane_z(m, front, -half + 0.3, half - 0.3, w1 + 0.06, board_top, BLACK)
        on_plane_z(m, front + 0.002, -half + 0.5, half - 0.5, w1 + 0.12, board_top - 0.06, DESTINATION)
    # The back window and, on the city bus, the engine grille.
    back_top = style["windows"][-1][1]
    bottom, top = glass(back_top - 0.7, back_top, back_top - 0.7, back_top)
    m.polygon([(-half + 0.25, back_top - 0.7, rear - DECAL), (half - 0.25, back_top - 0.7, rear - DECAL),
               (half - 0.25, back_top, rear - DECAL), (-half + 0.25, back_top, rear - DECAL)], (0, 0, -1),
              [bottom, bottom, top, top])
    if style.get("grille"):
        for k in range(5):
            y = 0.62 + 0.08 * k
            on_plane_z(m, rear, -0.7, 0.7, y, y + 0.04, BLACK)

    # 6. Bumpers, lamps and plates.
    m.box((-half + 0.02, CLEARANCE - 0.05, front - 0.05), (half - 0.02, CLEARANCE + 0.32, front + 0.12), TRIM)
    m.box((-half + 0.02, CLEARANCE - 0.05, rear - 0.12), (half - 0.02, CLEARANCE + 0.32, rear + 0.05), TRIM)
    # Lamps stand a decal further out than the stripe they may overlap.
    lamp_y = CLEARANCE + 0.42
    if style["nose"] != "hood":
        for side in (-1, 1):
            x = side * (half - 0.35)
            on_plane_z(m, front + DECAL, x - 0.18, x + 0.18, lamp_y, lamp_y + 0.2, HEADLAMP)
            on_plane_z(m, front + DECAL, side * (half - 0.12) - 0.06, side * (half - 0.12) + 0.06, lamp_y,
                       lamp_y + 0.2, INDICATOR)
    for side in (-1, 1):
        x = side * (half - 0.25)
        on_plane_z(m, rear - DECAL, x - 0.18, x + 0.18, 0.9, 1.12, TAIL_LENS)
        on_plane_z(m, rear - DECAL, x - 0.12, x + 0.12, 1.16, 1.26, INDICATOR)
    on_plane_z(m, front + 0.12, -0.26, 0.26, CLEARANCE + 0.05, CLEARANCE + 0.2, PLATE_FRONT)
    on_plane_z(m, rear - 0.12, -0.26, 0.26, CLEARANCE + 0.05, CLEARANCE + 0.2, PLATE_REAR)

    # 7. On the roof and at the corners.
    if style.get("roof_box"):
        m.box((-0.8, H, rear + 2.0), (0.8, H + 0.28, rear + 4.2), shade(roof, 0.85))
    if style.get("roof_lamps"):
        for side in (-1, 1):
            on_plane_z(m, front - 1.5, side * (half - 0.3) - 0.12, side * (half - 0.3) + 0.12, H - 0.3, H - 0.12,
                       hex_colour("#d81e1e"))
    if style.get("mirrors"):
        for side in (-1, 1):
            x = side * (half + 0.22)
            m.box((x - 0.06, H - 1.25, front - 0.5), (x + 0.06, H - 0.8, front - 0.38), BLACK)
            m.box((min(x, side * half), H - 0.95, front - 0.47), (max(x, side * half), H - 0.9, front - 0.43), BLACK)
    return m


def tinted(model, colour):
    """The model with every corner's colour multiplied by `colour`, as a material would draw it."""
    out = Model()
    out.faces = [(corners, normal, [tuple(a * b for a, b in zip(c, colour)) for c in colours])
                 for corners, normal, colours in model.faces]
    return out


def joined(*models):
    out = Model()
    for m in models:
        out.faces.extend(m.faces)
    return out


def split_paint(model):
    """(the body without its paint, the paint panels in white for a material to colour)."""
    rest, panels = Model(), Model()
    for corners, normal, colours in model.faces:
        if all(isinstance(c, Paint) for c in colours):
            panels.faces.append((corners, normal, [WHITE] * len(colours)))
        else:
            rest.faces.append((corners, normal, colours))
    return rest, panels


def wheel():
    """A tyre of radius 1 and width 1 turning about x; its rim is a model of its own."""
    m = Model()
    m.cylinder_x(-0.5, 0.5, 1.0, 20, TYRE, cap_colour=TYRE_WALL)
    return m


def slot(m, x, angle, distance, width, length, colour):
    """A dark slot on the rim's face at x, pointing out from the hub at `angle`."""
    y, z = distance * math.sin(angle), distance * math.cos(angle)
    ty, tz = width / 2 * math.cos(angle), -width / 2 * math.sin(angle)
    ry, rz = length / 2 * math.sin(angle), length / 2 * math.cos(angle)
    m.polygon([(x, y - ty - ry, z - tz - rz), (x, y + ty - ry, z + tz - rz), (x, y + ty + ry, z + tz + rz),
               (x, y - ty + ry, z - tz + rz)], (1, 0, 0), colour)


def nuts(m, x, count, distance, colour):
    for k in range(count):
        a = 2 * math.pi * k / count
        m.cylinder_x(x, x + 0.04, 0.055, 6, colour, centre=(distance * math.sin(a), distance * math.cos(a)),
                     caps=(False, True))


# The rims, in the order the game offers them (0 is every bus's factory rim). Each is a model on
# the wheel's +x face in light greys that its material tints: the steel disc with slots, a
# six-spoke alloy, a deep dish with a polished lip, and a five-spoke star.
def rim_steel():
    m = Model()
    m.cylinder_x(0.5, 0.56, 0.66, 20, RIM_FACE, caps=(False, True))
    m.cylinder_x(0.56, 0.62, 0.24, 10, RIM_LIGHT, caps=(False, True))
    nuts(m, 0.56, 5, 0.4, RIM_DARK)
    for k in range(5):
        slot(m, 0.56 + 0.002, 2 * math.pi * k / 5 + math.pi / 5, 0.52, 0.14, 0.2, RIM_DARK)
    return m


def rim_spokes(count, spoke_width, face_depth=0.04):
    m = Model()
    # A dark well behind the spokes, the outer rim ring and the hub.
    m.cylinder_x(0.5, 0.5 + 0.01, 0.66, 20, RIM_DARK, caps=(False, True))
    for k in range(20):
        a, b = 2 * math.pi * k / 20, 2 * math.pi * (k + 1) / 20
        ring = [(0.58 * math.sin(a), 0.58 * math.cos(a)), (0.66 * math.sin(a), 0.66 * math.cos(a)),
                (0.66 * math.sin(b), 0.66 * math.cos(b)), (0.58 * math.sin(b), 0.58 * math.cos(b))]
        m.polygon([(0.5 + face_depth + 0.02, y, z) for y, z in ring], (1, 0, 0), RIM_FACE)
    m.cylinder_x(0.5, 0.5 + face_depth + 0.04, 0.2, 12, RIM_FACE, caps=(False, True))
    m.cylinder_x(0.5 + face_depth + 0.04, 0.5 + face_depth + 0.07, 0.09, 8, RIM_LIGHT, caps=(False, True))
    for k in range(count):
        a = 2 * math.pi * k / count
        slot(m, 0.5 + face_depth + 0.03, a, 0.39, spoke_width, 0.4, RIM_FACE)
    nuts(m, 0.5 + face_depth + 0.04, count if count <= 6 else 5, 0.14, RIM_DARK)
    return m


def rim_dish():
    m = Model()
    m.cylinder_x(0.5, 0.52, 0.66, 20, RIM_LIGHT, caps=(False, True))
    m.cylinder_x(0.52, 0.54, 0.56, 20, RIM_DARK, caps=(False, True))
    m.cylinder_x(0.54, 0.6, 0.3, 14, RIM_FACE, caps=(False, True))
    m.cylinder_x(0.6, 0.64, 0.12, 10, RIM_LIGHT, caps=(False, True))
    nuts(m, 0.6, 8, 0.22, RIM_DARK)
    return m


RIMS = [
    dict(name="Steel", model="RimSteel", build=rim_steel, colour="#d4d9df", gloss=0.3),
    dict(name="Alloy Six", model="RimAlloy", build=lambda: rim_spokes(6, 0.13), colour="#3a3d42", gloss=0.6),
    dict(name="Chrome Dish", model="RimDish", build=rim_dish, colour="#eef2f6", gloss=0.85),
    dict(name="Gold Star", model="RimStar", build=lambda: rim_spokes(5, 0.09, 0.06), colour="#d9a93a", gloss=0.7),
]


def write_models(designs):
    """Each look twice: whole, as the factory paints it (one model, so like buses and all their
    wheels draw together), and in parts (the body bare of its paint, the paint panels, the tyre
    and the rims) for a bus that a player has repainted or re-rimmed."""
    for design in designs:
        style = STYLES[design["name"]]
        # The windscreen is cut out of the body, so the driver shows through it.
        whole, windscreen = open_windscreen(body(design, style), design, style)
        whole.faces += cab(design, style).faces
        write_windscreen(OUT, design, windscreen)
        bare, panels = split_paint(whole)
        name = design["name"]
        whole.write_obj(OUT / f"{name}.obj", f"{name}: written by tools/make_buses.py")
        bare.write_obj(OUT / f"{name}Bare.obj", f"{name} without its paint: written by tools/make_buses.py")
        panels.write_obj(OUT / f"{name}Paint.obj", f"{name}'s paint panels: written by tools/make_buses.py")
    factory = RIMS[0]
    joined(wheel(), tinted(factory["build"](), hex_colour(factory["colour"]))).write_obj(
        OUT / "Wheel.obj", "The buses' wheel with its factory rim: written by tools/make_buses.py")
    wheel().write_obj(OUT / "Tyre.obj", "The buses' tyre: written by tools/make_buses.py")
    for rim in RIMS:
        rim["build"]().write_obj(OUT / (rim["model"] + ".obj"), f"The {rim['name']} rim: written by tools/make_buses.py")
    write_driver_models(OUT)


def model_path(name):
    return f"models/buses/{name}.obj"
