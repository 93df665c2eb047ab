"""Flat-shaded, vertex-coloured models written as OBJ files for the game's model loader.

Geometry is built in the game's own axes (y up, z forward, x right) and every face is given
with the direction it looks, so a generator never has to think about winding. The file is
written the way the loader reads it: x mirrored and faces reversed, positions as
"v x y z r g b" so the paint travels with the mesh and one material draws a whole model.
"""

import math


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[k:k + 2], 16) / 255.0 for k in (0, 2, 4))


def shade(colour, factor):
    return tuple(max(0.0, min(1.0, c * factor)) for c in colour)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalise(a):
    length = math.sqrt(dot(a, a))
    return scale(a, 1.0 / length) if length > 1e-12 else (0.0, 1.0, 0.0)


class Model:
    def __init__(self):
        self.faces = []  # (corners, normal, colours)

    def polygon(self, corners, outward, colour):
        """A flat convex polygon facing `outward`; `colour` is one colour or one per corner."""
        corners = [tuple(float(c) for c in p) for p in corners]
        if len(corners) < 3:
            return
        normal = (0.0, 0.0, 0.0)
        for k in range(1, len(corners) - 1):
            normal = add(normal, cross(sub(corners[k], corners[0]), sub(corners[k + 1], corners[0])))
        if dot(normal, normal) < 1e-16:
            return  # a sliver
        colours = list(colour) if isinstance(colour, list) else [colour] * len(corners)
        if dot(normal, outward) < 0:
            corners.reverse()
            colours.reverse()
        self.faces.append((corners, normalise(outward), colours))

    def box(self, lo, hi, colour, skip=(), faces=None):
        """An axis-aligned box from corner `lo` to `hi`. `skip` names sides left out ("+y",
        "-z", ...); `faces` maps a side to its own colour."""
        faces = faces or {}
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        sides = {
            "+x": ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)),
            "-x": ([(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (-1, 0, 0)),
            "+y": ([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)], (0, 1, 0)),
            "-y": ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
            "+z": ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1)),
            "-z": ([(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)], (0, 0, -1)),
        }
        for name, (corners, outward) in sides.items():
            if name not in skip:
                self.polygon(corners, outward, faces.get(name, colour))

    def prism_x(self, profile, x0, x1, colour, side_colour=None, edge_colours=None):
        """A convex outline in the (z, y) plane pushed out across x from x0 to x1: the two
        flat sides, and a face along each edge of the outline (its own colour if
        `edge_colours` has one for that edge index)."""
        n = len(profile)
        cz = sum(p[0] for p in profile) / n
        cy = sum(p[1] for p in profile) / n
        self.polygon([(x1, y, z) for z, y in profile], (1, 0, 0), side_colour or colour)
        self.polygon([(x0, y, z) for z, y in profile], (-1, 0, 0), side_colour or colour)
        for k in range(n):
            (za, ya), (zb, yb) = profile[k], profile[(k + 1) % n]
            outward = edge_normal((za, ya), (zb, yb), (cz, cy))
            c = (edge_colours or {}).get(k, colour)
            self.polygon([(x0, ya, za), (x1, ya, za), (x1, yb, zb), (x0, yb, zb)], outward, c)

    def cylinder_x(self, x0, x1, radius, segments, colour, centre=(0.0, 0.0), caps=(True, True), cap_colour=None):
        """A cylinder along x through (y, z) = `centre`."""
        cy, cz = centre
        ring = [(cy + radius * math.sin(2 * math.pi * k / segments), cz + radius * math.cos(2 * math.pi * k / segments))
                for k in range(segments)]
        for k in range(segments):
            (ya, za), (yb, zb) = ring[k], ring[(k + 1) % segments]
            mid = 2 * math.pi * (k + 0.5) / segments
            self.polygon([(x0, ya, za), (x1, ya, za), (x1, yb, zb), (x0, yb, zb)], (0, math.sin(mid), math.cos(mid)), colour)
        if caps[0]:
            self.polygon([(x0, y, z) for y, z in ring], (-1, 0, 0), cap_colour or colour)
        if caps[1]:
            self.polygon([(x1, y, z) for y, z in ring], (1, 0, 0), cap_colour or colour)

    def cylinder_y(self, y0, y1, radius_bottom, radius_top, segments, colour, centre=(0.0, 0.0), top=True,
                   bottom=False, phase=0.0):
        """An upright cylinder or cone frustum around (x, z) = `centre`."""
        cx, cz = centre
        angles = [2 * math.pi * (k + phase) / segments for k in range(segments)]
        slope = (radius_bottom - radius_top) / max(y1 - y0, 1e-6)
        for k in range(segments):
            a, b = angles[k], angles[(k + 1) % segments]
            mid = 0.5 * (a + b) + (math.pi if b < a else 0)
            corners = [(cx + radius_bottom * math.sin(a), y0, cz + radius_bottom * math.cos(a)),
                       (cx + radius_bottom * math.sin(b), y0, cz + radius_bottom * math.cos(b)),
                       (cx + radius_top * math.sin(b), y1, cz + radius_top * math.cos(b)),
                       (cx + radius_top * math.sin(a), y1, cz + radius_top * math.cos(a))]
            if radius_top < 1e-6:
                corners = corners[:3]
            self.polygon(corners, normalise((math.sin(mid), slope, math.cos(mid))), colour)
        if top and radius_top > 1e-6:
            self.polygon([(cx + radius_top * math.sin(a), y1, cz + radius_top * math.cos(a)) for a in angles], (0, 1, 0), colour)
        if bottom:
            self.polygon([(cx + radius_bottom * math.sin(a), y0, cz + radius_bottom * math.cos(a)) for a in angles],
                         (0, -1, 0), colour)

    def write_obj(self, path, header):
        lines = [f"# {header}"]
        faces = []
        count = 0
        for corners, normal, colours in self.faces:
            lines.append(f"vn {fmt(-normal[0])} {fmt(normal[1])} {fmt(normal[2])}")
            normal_index = len(faces) + 1
            indices = []
            for (x, y, z), (r, g, b) in zip(corners, colours):
                lines.append(f"v {fmt(-x)} {fmt(y)} {fmt(z)} {fmt(r)} {fmt(g)} {fmt(b)}")
                count += 1
                indices.append(count)
            # Mirrored in x, so the corners go round the other way.
            faces.append("f " + " ".join(f"{i}//{normal_index}" for i in reversed(indices)))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("\n".join(lines + faces) + "\n")


def edge_normal(a, b, centre):
    """The outward normal (0, y, z) of the outline edge a-b, away from the outline's centre."""
    dz, dy = b[0] - a[0], b[1] - a[1]
    n = (0.0, -dz, dy)  # perpendicular in the (y, z) plane
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    if n[1] * (mid[1] - centre[1]) + n[2] * (mid[0] - centre[0]) < 0:
        n = (0.0, dz, -dy)
    return normalise(n)


def fmt(v):
    text = f"{v:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text
