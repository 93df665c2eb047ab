"""The buses' cabs and drivers: a see-through windscreen cut into each body, the cab behind it
lined and fitted with a dashboard, a seat and a steering wheel, and a driver figure of jointed
parts (hips, torso, head, upper and lower arms, hands, thighs, shins, shoes) that the rider
component poses every frame: seated, hands on the wheel's rim (which the bus controller turns
with the steering), feet on the pedals, head looking where the bus steers.

make_buses.py and bus_models.py call this: the cab's lining goes into each body's model, the
windscreen beside it in assets/models/buses/, the driver's parts to assets/models/buses/driver/.

Everything is in the bus's space (origin on the road under the middle of the bus, +z forward);
each bone's model hangs from its joint down its own -y, as the motorbike's rider's do.
"""

import math

from jointed_figure import figure, limb
from meshkit import Model, add, cross, hex_colour, normalise, scale, shade, sub

# The driver sits on the left, where the first-person view is.
PILLAR = 0.1          # the windscreen's frame at each side, as the glass decal leaves it
LINING = 0.03         # how far the cab's inside stands in from the body's outside
EYE_BEHIND_GLASS = 0.45
EYE_HEIGHT = 2.1      # the highest the driver's eyes sit, below a low roof
INSIDE = hex_colour("#2f3338")
INSIDE_FLOOR = hex_colour("#1e2124")
DASH = hex_colour("#24272b")
DASH_TOP = hex_colour("#3a3f45")
SEAT = hex_colour("#3b3f6b")
WHEEL = hex_colour("#16181a")
COLUMN = hex_colour("#2a2d31")

SHIRT = hex_colour("#8fb8de")
SHIRT_DARK = shade(SHIRT, 0.8)
TROUSERS = hex_colour("#2b2f3a")
SKIN = hex_colour("#d9a47c")
HAIR = hex_colour("#3a2a1f")
CAP = hex_colour("#1d2a44")
SHOE = hex_colour("#141414")

# The driver's joints, in the frame of the bone above (metres; rotations in degrees, positive x
# pitching the bone's forward down). The rest pose is seated with the arms reaching forward; the
# rider component brings the hands onto the rim and the shoes onto the pedals.
BONES = dict(
    torso=dict(at=[0, 0.04, 0], rot=[-6, 0, 0], length=0.52),
    head=dict(at=[0, 0.55, 0.0], rot=[6, 0, 0]),
    upper_arm=dict(at=[0.2, 0.48, 0], rot=[-40, 0, 0], length=0.33),
    lower_arm=dict(at=[0, -0.33, 0], rot=[-50, 0, 0], length=0.3),
    hand=dict(at=[0, -0.3, 0], length=0.09),
    upper_leg=dict(at=[0.11, 0, 0], rot=[-90, 0, 0], length=0.44),
    lower_leg=dict(at=[0, -0.44, 0], rot=[85, 0, 0], length=0.44),
    foot=dict(at=[0, -0.44, 0], length=0.24),
)
# From the eyes: where the hips sit, and where the wheel's hub and the pedals are.
HIPS_FROM_EYE = (0.0, -0.8, -0.08)
WHEEL_FROM_EYE = (0.0, -0.32, 0.38)
WHEEL_RADIUS = 0.22
WHEEL_TILT = 10       # the controller holds the wheel at this pitch
GRIP_ANGLE = 55       # each hand this far round the rim from its top
PEDALS_FROM_HIPS = (0.11, -0.46, 0.5)

DRIVER_MODELS = "models/buses/driver/"
# The cab and the driver are seen through the windscreen only: they stay out of the water's
# reflection, which draws the default and vehicle layers (a reflected bus shows its body).
LAYER = "TransparentFX"


def r(v):
    return round(v, 3)


# ---------------------------------------------------------------------------------------------
# The windscreen and the cab


def _front_faces(model, x_of_face):
    """The body faces that look forward (the outline's front edges pushed across x) whose
    corners all sit at x = ±x_of_face, with their edge in (z, y)."""
    found = []
    for index, (corners, normal, colours) in enumerate(model.faces):
        if normal[2] <= 0.35 or len(corners) != 4:
            continue
        if any(abs(abs(c[0]) - x_of_face) > 1e-6 for c in corners):
            continue
        ends = sorted({(round(c[2], 6), round(c[1], 6)) for c in corners}, key=lambda p: p[1])
        if len(ends) == 2:
            found.append((index, ends[0], ends[1]))
    return found


def _along(a, b, y):
    """The (z, y) point of edge a-b at height y."""
    t = (y - a[1]) / (b[1] - a[1]) if b[1] != a[1] else 0.0
    return (a[0] + (b[0] - a[0]) * t, y)


def _strip(model, a, b, x0, x1, outward, colours):
    """A face along an outline edge from (z, y) point a to b, across x0..x1."""
    if abs(b[1] - a[1]) < 1e-6 and abs(b[0] - a[0]) < 1e-6:
        return
    model.polygon([(x0, a[1], a[0]), (x1, a[1], a[0]), (x1, b[1], b[0]), (x0, b[1], b[0])], outward, colours[0])


def _cut_frames(model, x_face, x_glass, w0, w1):
    """Replaces the forward-looking faces at x = ±x_face that span the windscreen's heights by a
    frame round its rectangle (out to ±x_glass), each strip in its face's own colour."""
    cut = set()
    for index, lo, hi in _front_faces(model, x_face):
        corners, normal, colours = model.faces[index]
        y0, y1 = max(lo[1], w0), min(hi[1], w1)
        if y1 - y0 < 0.2:
            continue
        cut.add(index)
        bottom, top = _along(lo, hi, y0), _along(lo, hi, y1)
        paint = [colours[0]]
        _strip(model, lo, bottom, -x_face, x_face, normal, paint)
        _strip(model, top, hi, -x_face, x_face, normal, paint)
        _strip(model, bottom, top, -x_face, -x_glass, normal, paint)
        _strip(model, bottom, top, x_glass, x_face, normal, paint)
    return cut


def open_windscreen(model, design, style):
    """Cuts the windscreen out of the body: the body's front faces lose the glass's rectangle
    (they keep a frame round it in their own paint), and the glass decal moves out of the body
    into a model of its own, for a see-through material. Returns (body, glass)."""
    half = design["width"] / 2
    w0, w1 = style["windscreen"]
    glass = Model()
    panes = {index for index, _, _ in _front_faces(model, half - PILLAR)}
    drop = panes | _cut_frames(model, half, half - PILLAR, w0, w1)
    for index in sorted(panes):
        glass.faces.append(model.faces[index])
    model.faces = [face for k, face in enumerate(model.faces) if k not in drop]
    return model, glass


def glass_z(design, style, y):
    """How far forward the windscreen is at height y."""
    from bus_models import outline
    profile = outline(design, style)
    cz = sum(p[0] for p in profile) / len(profile)
    best = None
    for k in range(len(profile)):
        a, b = profile[k], profile[(k + 1) % len(profile)]
        lo, hi = (a, b) if a[1] <= b[1] else (b, a)
        if not (lo[1] <= y <= hi[1]) or hi[1] - lo[1] < 1e-6:
            continue
        z = _along(lo, hi, y)[0]
        if z > cz and (best is None or z > best):
            best = z
    return best if best is not None else design["length"] / 2


def eye(design, style):
    """Where the driver's eyes are: behind the glass at the driver's side, below the roof."""
    w0, w1 = style["windscreen"]
    y = min(EYE_HEIGHT, design["height"] - 0.6, w1 - 0.15)
    return (-design["width"] / 2 + 0.65, y, glass_z(design, style, y) - EYE_BEHIND_GLASS)


def _flipped(model):
    inside = Model()
    for corners, normal, colours in model.faces:
        inside.faces.append((list(reversed(corners)), scale(normal, -1), list(reversed(colours))))
    return inside


def cab(design, style):
    """The cab's inside, seen through the windscreen: the body lined all round (faces that look
    inwards, so from outside they are never drawn), the dashboard across the front, the
    driver's seat and the steering column."""
    from bus_models import outline
    half = design["width"] / 2
    profile = outline(design, style)
    cz = sum(p[0] for p in profile) / len(profile)
    cy = sum(p[1] for p in profile) / len(profile)
    inset = [(z - LINING * (1 if z > cz else -1), y - LINING * (1 if y > cy else -1))
             for z, y in profile]
    shell = Model()
    floor_edges = {k for k in range(len(inset))
                   if abs(inset[k][1] - inset[(k + 1) % len(inset)][1]) < 1e-6 and inset[k][1] < cy}
    shell.prism_x(inset, -half + LINING, half - LINING, INSIDE, edge_colours={k: INSIDE_FLOOR for k in floor_edges})
    # The same opening in the lining, so the driver sees out.
    w0, w1 = style["windscreen"]
    cut = _cut_frames(shell, half - LINING, half - PILLAR, w0, w1)
    shell.faces = [face for k, face in enumerate(shell.faces) if k not in cut]
    m = _flipped(shell)

    ex, ey, ez = eye(design, style)
    hx, hy, hz = add((ex, ey, ez), HIPS_FROM_EYE)
    floor = min(p[1] for p in inset)
    front = glass_z(design, style, max(floor + 0.05, style["windscreen"][0]))
    # The dashboard stands from the floor to above the driver's knees, right across, under the
    # wheel.
    dash_top = ey - 0.55
    dash_back = ez + 0.32
    m.box((-half + LINING, floor, dash_back), (half - LINING, dash_top, front - 0.02), DASH, faces={"+y": DASH_TOP})
    # The seat under the driver and its back behind.
    m.box((hx - 0.24, floor, hz - 0.3), (hx + 0.24, hy - 0.06, hz + 0.2), SEAT)
    m.box((hx - 0.24, hy - 0.06, hz - 0.32), (hx + 0.24, hy + 0.62, hz - 0.18), SEAT)
    return m


# ---------------------------------------------------------------------------------------------
# The driver's figure and the steering wheel


def beam(m, p0, p1, width, colour, up=(0.0, 1.0, 0.0)):
    """A square bar of the given width from point p0 to p1."""
    axis = normalise(sub(p1, p0))
    side = cross(axis, up)
    if sum(c * c for c in side) < 1e-8:
        side = cross(axis, (1.0, 0.0, 0.0))
    side = scale(normalise(side), width / 2)
    lift = scale(normalise(cross(side, axis)), width / 2)
    ring = [add(side, lift), add(scale(side, -1), lift), add(scale(side, -1), scale(lift, -1)),
            add(side, scale(lift, -1))]
    for k in range(4):
        a, b = ring[k], ring[(k + 1) % 4]
        m.polygon([add(p0, a), add(p1, a), add(p1, b), add(p0, b)], normalise(add(a, b)), colour)
    m.polygon([add(p0, c) for c in ring], scale(axis, -1), colour)
    m.polygon([add(p1, c) for c in ring], axis, colour)


def steering_wheel():
    """The wheel in its own frame: a rim of WHEEL_RADIUS in the x-y plane, three spokes, the hub,
    and the column going forward from it."""
    m = Model()
    segments = 18
    points = [(WHEEL_RADIUS * math.sin(2 * math.pi * k / segments), WHEEL_RADIUS * math.cos(2 * math.pi * k / segments),
               0.0) for k in range(segments)]
    for k in range(segments):
        beam(m, points[k], points[(k + 1) % segments], 0.03, WHEEL, up=(0.0, 0.0, 1.0))
    for angle in (90, 180, 270):
        a = math.radians(angle)
        beam(m, (0.0, 0.0, 0.0), (WHEEL_RADIUS * math.sin(a), WHEEL_RADIUS * math.cos(a), 0.0), 0.025, WHEEL,
             up=(0.0, 0.0, 1.0))
    m.cylinder_x(-0.04, 0.04, 0.05, 10, COLUMN)
    beam(m, (0.0, 0.0, 0.02), (0.0, -0.05, 0.35), 0.05, COLUMN)
    return m


def torso():
    m = Model()
    length = BONES["torso"]["length"]
    m.box((-0.18, 0.0, -0.11), (0.18, length, 0.11), SHIRT, faces={"-z": SHIRT_DARK})
    m.box((-0.03, length * 0.45, 0.112), (0.03, length - 0.04, 0.118), CAP)  # the tie
    m.box((-0.16, -0.06, -0.12), (0.16, 0.06, 0.12), TROUSERS)
    return m


def head():
    m = Model()
    m.box((-0.05, 0.0, -0.05), (0.05, 0.08, 0.05), SKIN)  # neck
    m.box((-0.09, 0.08, -0.1), (0.09, 0.3, 0.1), SKIN, faces={"-z": HAIR})
    m.box((-0.095, 0.22, -0.105), (0.095, 0.27, 0.06), HAIR)
    m.box((-0.1, 0.27, -0.11), (0.1, 0.33, 0.11), CAP)
    m.box((-0.018, 0.2, 0.1), (0.018, 0.23, 0.103), shade(SKIN, 0.75))  # a shadow under the brow
    return m


def shoe():
    m = Model()
    m.box((-0.05, -0.07, -0.06), (0.05, 0.03, BONES["foot"]["length"] - 0.06), SHOE)
    return m


def hips():
    m = Model()
    m.box((-0.16, -0.08, -0.13), (0.16, 0.08, 0.12), TROUSERS)
    return m


def write_driver_models(out):
    """The driver's parts and the steering wheel, shared by every bus."""
    parts = {
        "Hips": hips(), "Torso": torso(), "Head": head(),
        "UpperArm": limb(0.1, 0.1, BONES["upper_arm"]["length"], SHIRT),
        "LowerArm": limb(0.085, 0.085, BONES["lower_arm"]["length"], SHIRT, end=SKIN),
        "Hand": limb(0.08, 0.045, BONES["hand"]["length"], SKIN),
        "UpperLeg": limb(0.14, 0.14, BONES["upper_leg"]["length"], TROUSERS),
        "LowerLeg": limb(0.11, 0.11, BONES["lower_leg"]["length"], TROUSERS, end=SHOE),
        "Shoe": shoe(), "SteeringWheel": steering_wheel(),
    }
    for name, model in parts.items():
        model.write_obj(out / "driver" / f"{name}.obj", f"The bus driver's {name}: written by tools/make_buses.py")


def write_windscreen(out, design, glass):
    glass.write_obj(out / f"{design['name']}Windscreen.obj",
                    f"{design['name']}'s windscreen: written by tools/make_buses.py")


# ---------------------------------------------------------------------------------------------
# The template's parts


def _mesh(name, path, material, position=(0, 0, 0), rotation=None):
    # Inside the body, whose own shadow covers them: nothing in the cab casts one.
    entry = {"name": name, "layer": LAYER, "position": [r(p) for p in position],
             "components": [{"type": "MeshFilter", "mesh": path},
                            {"type": "MeshRenderer", "materials": [material], "castShadows": False}]}
    if rotation:
        entry["rotation"] = rotation
    return entry


def figure_of(seat, material):
    """The driver: a rig of jointed parts with the rider component, seated at `seat`."""
    def mesh(name, part):
        return _mesh(name, DRIVER_MODELS + part + ".obj", material)
    parts, rig = figure(BONES, LAYER, mesh, "Driver/", "Shoe")
    seat = [r(p) for p in seat]
    return {
        "name": "Driver", "layer": LAYER, "position": seat,
        "components": [
            rig,
            {"type": "IKRacer", "seatPosition": seat,
             "leftHandTarget": "Cab/Steering Wheel/Grip L", "rightHandTarget": "Cab/Steering Wheel/Grip R",
             "leftFootTarget": "Cab/Pedal L", "rightFootTarget": "Cab/Pedal R", "driverLookTarget": "Cab/Look"},
            {"type": "IKBoneViewer", "rootNode": "Driver"},
        ],
        "children": parts,
    }


def cab_parts(design, style, model_path, body_material, glass_material):
    """The template's cab ("Cab": windscreen, steering wheel, pedals and where the driver looks;
    the cab's lining is part of the body) and the driver ("Driver"), and the wheel's path for
    the bus controller."""
    ex, ey, ez = eye(design, style)
    hips = add((ex, ey, ez), HIPS_FROM_EYE)
    hub = add((ex, ey, ez), WHEEL_FROM_EYE)
    grips = []
    for side, word in ((-1, "L"), (1, "R")):
        a = math.radians(GRIP_ANGLE)
        grips.append({"name": f"Grip {word}", "layer": LAYER,
                      "position": [r(side * WHEEL_RADIUS * math.sin(a)), r(WHEEL_RADIUS * math.cos(a)), -0.04],
                      "rotation": [-70, 0, side * -35]})
    pedals = [{"name": f"Pedal {word}", "layer": LAYER,
               "position": [r(hips[0] + side * PEDALS_FROM_HIPS[0]), r(hips[1] + PEDALS_FROM_HIPS[1]),
                            r(hips[2] + PEDALS_FROM_HIPS[2])]}
              for side, word in ((-1, "L"), (1, "R"))]
    wheel = _mesh("Steering Wheel", DRIVER_MODELS + "SteeringWheel.obj", body_material, hub, [WHEEL_TILT, 0, 0])
    wheel["children"] = grips
    cab_object = {"name": "Cab", "layer": LAYER, "children": [
        _mesh("Windscreen", model_path(design["name"] + "Windscreen"), glass_material),
        wheel, *pedals,
        {"name": "Look", "layer": LAYER, "position": [r(ex), r(ey), r(ez + 6)]},
    ]}
    return [cab_object, figure_of(hips, body_material)], "Cab/Steering Wheel"
