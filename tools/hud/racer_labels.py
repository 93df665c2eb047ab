"""The look of the racer labels, the pointers over the racers and the waypoint arrow.

Sizes are for race distances: a bus is 9 to 12.5 m long and up to 4.2 m tall, and the chase
camera sits about 22 m behind and 7 m above the player's bus, so a label 30 m ahead of the
player is some 52 m from the camera. The templates are written by make_racer_labels.py; the
race scene generator takes the RaceManager fields and the arrow's scene object from here.
"""

PLAYER_COLOUR = "#3ce65a"    # the player's own marker: the HUD's player green
OPPONENT_COLOUR = "#ff4b3a"  # everyone else: red
ARROW_COLOUR = "#27dcff"     # the way on: cyan, unlike any bus paint

# Opponents' pointers just over the tallest roof (4.2 m), their labels over the pointers.
POINTER_HEIGHT = 5.0         # metres above the racer's starting height
LABEL_HEIGHT = 8.1           # the name line, metres above the racer's origin
# The player's own pointer rides above the chase camera's view, where the waypoint arrow
# would fight it, and marks the player's bus on the grid and in the wide shots.
PLAYER_POINTER_HEIGHT = 7.6
# On the grid, before the waypoint arrow shows, it sits just over the player's own roof
# instead (metres from the roof to the marker's middle; its dipped tip hangs 0.85 m below).
PLAYER_POINTER_GRID_CLEARANCE = 1.3
ARROW_HEIGHT = 5.0           # metres above the ground, just over the player's roof

# The minimap: an overhead camera 100 m up looks down on the 120 m around the player's bus and
# sees the layer "Minimap", where each pointer carries a big flat arrow of the racer's colour
# along its heading; the chase, grid and replay cameras leave that layer out.
MINIMAP_LAYER = "Minimap"
MINIMAP_LAYER_BIT = 8         # its place in assets/project.json
WORLD_CULLING_MASK = ~(1 << MINIMAP_LAYER_BIT)
MINIMAP_TEXTURE = "rendertextures/Minimap.json"
MINIMAP_HEIGHT = 100.0
MINIMAP_HALF_SIZE = 60.0      # metres from the map's centre to its edge
MAP_MARKER_LENGTH = 11.0      # metres: a bus is 9 to 12.5 m, and this reads at 1/150 scale

TEMPLATES = {"racerName": "HUD/RacerName", "playerPointer": "HUD/PlayerPointer",
             "opponentPointer": "HUD/OpponentPointer"}


def race_manager_fields():
    """Fields merged into the race scene's RaceManager entry."""
    return {**TEMPLATES, "showRacerNames": True, "showRacerPointers": True}


def arrow_mesh(length, head_width, shaft_width, thickness, head_share=0.5):
    """A solid arrow pointing +z, centred on the origin, flat faces (a vertex set per face).

    The head's tip is half as thick as its base, so the arrow still reads as one from the side.
    """
    half_l, head_z = length / 2, length / 2 - length * head_share
    top, bottom = thickness / 2, -thickness / 2
    tip_top, tip_bottom = thickness / 4, -thickness / 4
    sw, hw = shaft_width / 2, head_width / 2
    # The outline seen from above, going round; each point with its top and bottom height.
    outline = [
        ((-sw, -half_l), top, bottom), ((sw, -half_l), top, bottom), ((sw, head_z), top, bottom),
        ((hw, head_z), top, bottom), ((0.0, half_l), tip_top, tip_bottom), ((-hw, head_z), top, bottom),
        ((-sw, head_z), top, bottom),
    ]
    vertices, triangles = [], []

    def face(points, outward):
        """A flat convex polygon, wound counter-clockwise about its outward normal."""
        a, b, c = points[0], points[1], points[2]
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        if sum(n[i] * outward[i] for i in range(3)) < 0:
            points = list(reversed(points))
        first = len(vertices)
        vertices.extend([[round(p, 4) + 0.0 for p in point] for point in points])
        for k in range(1, len(points) - 1):
            triangles.extend([first, first + k, first + k + 1])

    def at(index, upper):
        (x, z), hi, lo = outline[index]
        return (x, hi if upper else lo, z)

    # Top and bottom: the shaft's rectangle and the head's triangle.
    for upper, outward in ((True, (0, 1, 0)), (False, (0, -1, 0))):
        face([at(0, upper), at(1, upper), at(2, upper), at(6, upper)], outward)
        face([at(3, upper), at(4, upper), at(5, upper)], outward)
    # The sides: the outline goes round anticlockwise seen from above, so each edge's
    # outward side is its direction turned a quarter to the right.
    for k in range(len(outline)):
        j = (k + 1) % len(outline)
        (x0, z0), (x1, z1) = outline[k][0], outline[j][0]
        face([at(k, True), at(j, True), at(j, False), at(k, False)], (z1 - z0, 0, -(x1 - x0)))
    return {"vertices": vertices, "triangles": triangles}


def marker(name, colour, mesh, rotation, scale=1.0):
    """A mesh child drawn unlit in a flat colour, so it reads the same in sun and shade."""
    return {"name": name, "rotation": rotation, "scale": [scale, scale, scale], "components": [
        {"type": "MeshFilter", "mesh": mesh},
        {"type": "MeshRenderer", "materials": [{"shader": "Unlit", "color": colour}], "castShadows": False,
         "receiveShadows": False}]}


def map_marker(colour):
    """The racer on the minimap: a flat arrow along its heading, over the pointer."""
    mesh = arrow_mesh(length=MAP_MARKER_LENGTH, head_width=MAP_MARKER_LENGTH * 0.8,
                      shaft_width=MAP_MARKER_LENGTH * 0.35, thickness=0.6, head_share=0.5)
    entry = marker("Map Marker", colour, mesh, [0, 0, 0])
    entry["layer"] = MINIMAP_LAYER
    entry["position"] = [0, 2, 0]
    return entry


def minimap_camera():
    """The overhead camera drawing the minimap into its texture. It turns with the player's
    bus, so the way ahead is always up."""
    return {"name": "Minimap Camera", "position": [0, MINIMAP_HEIGHT, 0], "rotation": [90, 0, 0], "components": [
        {"type": "Camera", "orthographic": True, "orthographicSize": MINIMAP_HALF_SIZE, "nearClipPlane": 1,
         "farClipPlane": MINIMAP_HEIGHT + 50, "depth": -10, "clearFlags": "SolidColor",
         "backgroundColor": [0.35, 0.5, 0.3, 1], "targetTexture": MINIMAP_TEXTURE},
        {"type": "MinimapFollowTarget", "height": MINIMAP_HEIGHT, "followPosition": True, "followRotation": True}]}


def minimap_texture():
    """The render texture the minimap camera draws into and the HUD shows."""
    return {"width": 320, "height": 320, "depth": 16}


def waypoint_arrow_objects():
    """The arrow over the player's bus that points at the next path node. It waits hidden
    until the player's WaypointArrow shows it; it hovers at a fixed height over the bus."""
    mesh = arrow_mesh(length=3.2, head_width=2.4, shaft_width=0.9, thickness=0.5)
    return [{"name": "WaypointArrow", "active": False, "position": [0, ARROW_HEIGHT, 0], "components": [
        {"type": "MinimapFollowTarget", "height": ARROW_HEIGHT, "followPosition": True}],
        # Tipped up a little, so from the chase camera its top face shows even when it points
        # straight ahead.
        "children": [marker("Arrow", ARROW_COLOUR, mesh, [-20, 0, 0])]}]
