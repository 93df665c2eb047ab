"""Scenery along each track layout: what stands beside the road.

Trees line the lap in loose rows with woods further out, buildings stand back from the road
facing it, a grandstand overlooks the finish straight and a gantry spans the finish line, its
posts outside the barriers and its beam well above the tallest bus and the chase view. Everything is placed from a random
source seeded by the layout's name, so a layout always gets the same countryside, and nothing
comes nearer the centre line (any part of it, hairpins included) than CLEARANCE metres: well
beyond the barriers, so the scenery has no colliders and costs the physics nothing.

The models are written by tools/make_scenery_models.py. A layout's copies go into one
MeshScatter, which merges them at load into a mesh per cell of ground: a few renderers that
cull by cell instead of a thousand objects.
"""

import math
import random
import zlib

CLEARANCE = 19.0         # metres from the centre line to the nearest trunk
BUILDING_CLEARANCE = 34.0
MATERIAL = "materials/Scenery.json"
TREES = ["Pine", "Oak", "Birch", "Pine", "Oak"]
BUILDINGS = ["HouseCream", "HouseBrick", "HouseCream", "Flats", "Warehouse", "Shop"]
# Ground taken by one copy: radius in metres.
FOOTPRINT = {"Pine": 2.8, "Oak": 3.5, "Birch": 3.2, "HouseCream": 6.5, "HouseBrick": 6.5, "Flats": 11.5,
             "Warehouse": 16.0, "Shop": 8.5, "Grandstand": 22.0, "GantryPost": 1.5}
GANTRY_POSTS = 14.5     # metres either side of the centre line, outside the barriers


class Ground:
    """What is taken: the centre line (as points) and the things already placed."""

    def __init__(self, centre, cell=25.0):
        self.cell = cell
        self.line = {}
        for x, z in centre:
            self.line.setdefault(self.key(x, z), []).append((x, z))
        self.placed = []

    def key(self, x, z):
        return (int(math.floor(x / self.cell)), int(math.floor(z / self.cell)))

    def road_distance(self, x, z, reach):
        kx, kz = self.key(x, z)
        span = int(math.ceil(reach / self.cell))
        best = reach
        for i in range(kx - span, kx + span + 1):
            for j in range(kz - span, kz + span + 1):
                for px, pz in self.line.get((i, j), ()):
                    best = min(best, math.hypot(px - x, pz - z))
        return best

    def free(self, x, z, radius, clearance):
        if self.road_distance(x, z, clearance + radius + 1) < clearance + radius * 0.5:
            return False
        return all(math.hypot(px - x, pz - z) >= radius + pr for px, pz, pr in self.placed)

    def take(self, x, z, radius):
        self.placed.append((x, z, radius))


def frames(centre, spacing):
    """(x, z, heading) every `spacing` metres along the lap."""
    out, carried = [], 0.0
    for (ax, az), (bx, bz) in zip(centre, centre[1:]):
        seg = math.hypot(bx - ax, bz - az)
        if seg < 1e-9:
            continue
        heading = math.atan2(bx - ax, bz - az)
        t = spacing - carried
        while t <= seg:
            out.append((ax + (bx - ax) * t / seg, az + (bz - az) * t / seg, heading))
            t += spacing
        carried = seg - (t - spacing)
    return out


def scenery(name, centre):
    """Object entries added to the layout `name` (centre line `centre`, a closed list of (x, z))."""
    rng = random.Random(zlib.crc32(name.encode()))
    ground = Ground(centre)
    items = []

    def place(model, x, z, yaw, size=1.0, clearance=CLEARANCE):
        radius = FOOTPRINT[model] * size
        if not ground.free(x, z, radius, clearance):
            return False
        ground.take(x, z, radius)
        items.append((model, x, z, yaw, size))
        return True

    # Every layout's finish line is at the origin facing +z.
    items.append(("Gantry", 0.0, 0.0, 0.0, 1.0))
    for x in (-GANTRY_POSTS, GANTRY_POSTS):
        ground.take(x, 0.0, FOOTPRINT["GantryPost"])
    # The grandstand faces the finish straight from the left, just past the line.
    place("Grandstand", -(CLEARANCE + 20), 40, 90, clearance=CLEARANCE)

    pond_entries = pond(centre, ground)

    # Buildings first (they need the most room), set back and facing the road.
    for x0, z0, heading in frames(centre, 55.0):
        if rng.random() < 0.35:
            continue
        side = rng.choice((-1, 1))
        model = rng.choice(BUILDINGS)
        offset = BUILDING_CLEARANCE + FOOTPRINT[model] + rng.uniform(0, 35)
        along = rng.uniform(-15, 15)
        rx, rz = math.cos(heading) * side, -math.sin(heading) * side  # to the right when side = 1
        x = x0 + rx * offset + math.sin(heading) * along
        z = z0 + rz * offset + math.cos(heading) * along
        # Front (+z of the model) towards the road.
        yaw = math.degrees(math.atan2(-rx, -rz)) + rng.uniform(-8, 8)
        place(model, x, z, yaw, clearance=BUILDING_CLEARANCE)

    # A row of trees close to the road on both sides, then woods further out.
    for x0, z0, heading in frames(centre, 8.0):
        for side in (-1, 1):
            if rng.random() < 0.3:
                continue
            rx, rz = math.cos(heading) * side, -math.sin(heading) * side
            offset = CLEARANCE + 1 + rng.uniform(0, 8)
            along = rng.uniform(-3, 3)
            model = rng.choice(TREES)
            place(model, x0 + rx * offset + math.sin(heading) * along, z0 + rz * offset + math.cos(heading) * along,
                  rng.uniform(0, 360), rng.uniform(0.8, 1.25))
    for x0, z0, heading in frames(centre, 30.0):
        side = rng.choice((-1, 1))
        rx, rz = math.cos(heading) * side, -math.sin(heading) * side
        cx = x0 + rx * rng.uniform(45, 110)
        cz = z0 + rz * rng.uniform(45, 110)
        for _ in range(rng.randint(3, 8)):
            model = rng.choice(TREES)
            place(model, cx + rng.uniform(-14, 14), cz + rng.uniform(-14, 14), rng.uniform(0, 360),
                  rng.uniform(0.9, 1.4))

    models = sorted({model for model, *_ in items})
    placements = []
    # Lower graphics levels show less: each tree and building is given the lowest scenery
    # density that still shows it, from a source of its own so the countryside itself stays
    # as it was. Trees thin evenly; most buildings stay; the gantry and grandstand always do.
    thinning = random.Random(zlib.crc32((name + " density").encode()))
    for model, x, z, yaw, size in items:
        placement = {"model": models.index(model), "position": [round(x, 2), 0, round(z, 2)], "yaw": round(yaw, 1)}
        if abs(size - 1) > 1e-3:
            placement["scale"] = round(size, 2)
        if model in TREES:
            placement["minDensity"] = round(thinning.uniform(0.01, 1.0), 2)
        elif model in BUILDINGS:
            placement["minDensity"] = round(thinning.uniform(0.0, 0.6), 2)
        placements.append(placement)
    return [{"name": "Scenery", "components": [{
        "type": "MeshScatter", "models": [f"models/scenery/{model}.obj" for model in models], "material": MATERIAL,
        "placements": placements}]}] + pond_entries


POND_RADIUS = 12.0
POND_CLEARANCE = 16.0  # from the centre line to the nearest water: beyond the barriers and the verge


def disc(radius, sides=28, lift=0.0):
    """A flat, upward-facing polygon as an inline mesh (centre fan), with texture coordinates."""
    vertices, uv, triangles = [[0, lift, 0]], [[0.5, 0.5]], []
    for k in range(sides):
        a = 2 * math.pi * k / sides
        # A little wobble in the shore, so it reads as a pond and not a manhole.
        r = radius * (1 + 0.08 * math.sin(3 * a) + 0.05 * math.sin(5 * a + 1))
        vertices.append([round(math.sin(a) * r, 3), lift, round(math.cos(a) * r, 3)])
        uv.append([round(0.5 + 0.5 * math.sin(a), 3), round(0.5 + 0.5 * math.cos(a), 3)])
    for k in range(sides):
        # Facing up: (b - a) x (c - a) points along +y.
        triangles += [0, 1 + k, 1 + (k + 1) % sides]
    return {"vertices": vertices, "uv": uv, "triangles": triangles, "normals": [[0, 1, 0]] * len(vertices)}


def pond(centre, ground):
    """A still pond on the outside of the lap's first real bend, ahead in the chase view while a
    bus turns in and drifts: its water mirrors the sky, the trees and the buses (a
    Reflection on the "Water" layer, which weak phones switch off through the stored graphics
    level)."""
    points = frames(centre, 4.0)
    start = points[0][2]
    for x0, z0, heading in points:
        turn = math.atan2(math.sin(heading - start), math.cos(heading - start))
        if abs(turn) < math.radians(30):
            continue
        side = -1 if turn > 0 else 1  # away from the way the road turns
        rx, rz = math.cos(heading) * side, -math.sin(heading) * side
        for extra in range(0, 30, 2):
            offset = POND_CLEARANCE + POND_RADIUS + extra
            x, z = x0 + rx * offset, z0 + rz * offset
            if ground.road_distance(x, z, offset + POND_RADIUS) >= POND_CLEARANCE + POND_RADIUS:
                ground.take(x, z, POND_RADIUS * 1.3)
                return [{"name": "Pond", "layer": "Water", "position": [round(x, 2), 0.06, round(z, 2)], "components": [
                    {"type": "MeshFilter", "mesh": disc(POND_RADIUS)},
                    {"type": "MeshRenderer", "materials": ["materials/Water.json"], "castShadows": False},
                    {"type": "Reflection", "reflectionQuality": "Medium", "m_ReflectLayers": REFLECTED_LAYERS}],
                    "children": [{"name": "Bank", "position": [0, -0.03, 0], "components": [
                        {"type": "MeshFilter", "mesh": disc(POND_RADIUS * 1.18, lift=0.0)},
                        {"type": "MeshRenderer", "materials": ["materials/Verge.json"], "castShadows": False}]}]}]
        return []
    return []


# What the water mirrors: everything on the Default and Vehicle layers (scenery, buses, gantry),
# not the ground, whose own picture would only repeat the grass around the pond.
REFLECTED_LAYERS = (1 << 0) | (1 << 7)
