"""The 3D stage behind the menus: sky, sun, a plaza with a turntable, and the buses as display
models (their looks only, taken from the bus templates, so a menu bus always matches the bus
that races).
"""

import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
from make_buses import BUSES  # noqa: E402

LOOKS = {"MeshFilter", "MeshRenderer"}

# Bus order on the bus screen (index 0 is everyone's from the start) and the price of each.
LINE_UP = [("CityBus", 0), ("SchoolBus", 500), ("Minibus", 1200), ("DoubleDecker", 2500), ("Coach", 4000)]


def bus_table(name):
    return next(b for b in BUSES if b["name"] == name)


def _looks_only(entry):
    """The entry with only its meshes: no bodies, colliders, sounds or controllers."""
    kept = {k: v for k, v in entry.items() if k not in ("components", "children", "layer", "tag")}
    components = [c for c in entry.get("components", []) if c["type"] in LOOKS]
    children = [_looks_only(c) for c in entry.get("children", [])]
    children = [c for c in children if c.get("components") or c.get("children")]
    if components:
        kept["components"] = components
    if children:
        kept["children"] = children
    return kept


def display_bus(name, position=(0, 0, 0), rotation=(0, 0, 0), active=True):
    """A bus's looks under its template name (the name the race loads it by)."""
    template = json.loads((ROOT / "assets" / "resources" / "PlayerVehicles" / f"{name}.json").read_text())
    bus = _looks_only(template)
    bus["name"] = name
    bus["position"] = list(position)
    bus["rotation"] = list(rotation)
    if not active:
        bus["active"] = False
    return bus


def environment(camera):
    """Sky, sun, ground and a plaza; `camera` is the scene's camera entry."""
    return [
        {"name": "Render Settings", "components": [{
            "type": "RenderSettings", "ambientLight": [0.46, 0.48, 0.56], "fog": True, "fogColor": "#c6d8e8",
            "fogMode": "Linear", "fogStartDistance": 60, "fogEndDistance": 320, "skybox": "materials/Sky.json",
            "sun": "Sun", "shadowDistance": 60}]},
        {"name": "Sun", "rotation": [42, -35, 0], "components": [
            {"type": "Light", "color": "#fff1dc", "intensity": 1.05, "shadows": "Soft", "shadowStrength": 0.7}]},
        {"name": "Ground", "scale": [40, 1, 40], "components": [
            {"type": "MeshFilter", "mesh": "Plane"},
            {"type": "MeshRenderer", "materials": ["materials/Grass.json"], "castShadows": False}]},
        {"name": "Plaza", "position": [0, 0.01, 0], "scale": [60, 0.02, 60], "components": [
            {"type": "MeshFilter", "mesh": "Cube"},
            {"type": "MeshRenderer", "materials": ["materials/Asphalt.json"], "castShadows": False}]},
        camera,
    ]


def turntable(children, radius=9.0):
    """A low round platform the showcased buses stand on."""
    return {"name": "Turntable", "children": [
        {"name": "Platform", "position": [0, 0.09, 0], "scale": [2 * radius, 0.09, 2 * radius], "components": [
            {"type": "MeshFilter", "mesh": "Cylinder"},
            {"type": "MeshRenderer", "materials": [{"shader": "Standard", "color": "#2b3140",
                                                     "floats": {"_Glossiness": 0.6}}], "castShadows": False}]},
        {"name": "Rim", "position": [0, 0.06, 0], "scale": [2 * radius + 0.6, 0.06, 2 * radius + 0.6], "components": [
            {"type": "MeshFilter", "mesh": "Cylinder"},
            {"type": "MeshRenderer", "materials": [{"shader": "Standard", "color": "#ffc531",
                                                     "floats": {"_Glossiness": 0.4}}], "castShadows": False}]},
        {"name": "Showcase", "position": [0, 0.18, 0], "children": children},
        # What the camera circles: the middle of a bus, not its wheels.
        {"name": "Pivot", "position": [0, 1.6, 0]},
        # Above the bus: a camera aimed here shows the bus low on the screen, under a title.
        {"name": "High Pivot", "position": [0, 4.0, 0]},
    ]}


def orbit_camera(target, distance, height, speed, field_of_view=50, start_angle=0):
    """The camera circling `target` (an object path) in real time."""
    return {"name": "Main Camera", "tag": "MainCamera", "position": [0, height, -distance], "components": [
        {"type": "Camera", "fieldOfView": field_of_view, "farClipPlane": 600},
        {"type": "AudioListener"},
        {"type": "OrbitAroundCamera", "target": target, "distance": distance, "height": height,
         "rotateSpeed": speed, "x": start_angle}]}


def look_at(position, target):
    """Euler degrees (pitch, yaw, 0) that aim from `position` at `target`; positive pitch looks down."""
    dx, dy, dz = (t - p for t, p in zip(target, position))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 3), round(yaw, 3), 0]


def turntable_camera(position, target, spin=5):
    """A camera that circles the turntable, keeping its framing (so the bus stays where the
    layout leaves room for it); a finger dragged across the screen spins it faster or back."""
    return {"name": "Main Camera", "tag": "MainCamera", "position": list(position),
            "rotation": look_at(position, target), "components": [
        {"type": "Camera", "fieldOfView": 60, "farClipPlane": 600},
        {"type": "AudioListener"},
        {"type": "CameraMove2", "cameraRotateSpeed": spin, "vehicleRoot": "Turntable"}]}
