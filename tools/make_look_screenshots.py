#!/usr/bin/env python3
"""Takes the pictures of how buses can look and of the graphics levels, in docs/screenshots/:

- Looks-lineup: the five buses side by side, each in another colour and rim;
- Looks-city-bus: the city bus in its factory look and three others, wheels towards the camera;
- Graphics-low / -medium / -high: the same moment of the same race at each graphics level.

    python3 tools/make_look_screenshots.py [path/to/omnibus]   # default build/debug

The bus pictures are drawn in a small showroom scene written here into a scratch copy of the
assets folder (links to the real files, so nothing is copied and nothing is left in assets/).
Each display bus gets a name of its own through its VehicleLook, so the stored keys of one
picture can dress every bus differently; the tag "Player" makes each put its stored look on,
as the player's bus does in a race. Every run uses a fresh preferences store of its own.
"""
import json
import math
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "docs" / "screenshots"

# (template, colour, rim): the colour and rim numbers of make_buses.py's lists.
LINEUP = [("CityBus", 1, 1), ("Coach", 2, 2), ("SchoolBus", 3, 3), ("DoubleDecker", 6, 1), ("Minibus", 7, 2)]
CITY_BUS = [("CityBus", 0, 0), ("CityBus", 5, 3), ("CityBus", 4, 2), ("CityBus", 6, 1)]
LEVELS = [(0, "low"), (1, "medium"), (2, "high")]


def run(*args):
    subprocess.run([str(a) for a in args], check=True, stdout=subprocess.DEVNULL)


def looking(eye, target):
    """The camera entry's position and rotation for an eye looking at a target."""
    dx, dy, dz = (t - e for t, e in zip(target, eye))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return list(eye), [round(pitch, 2), round(yaw, 2), 0]


def showroom(buses, spacing, camera, yaw=0):
    objects = [
        {"name": "Render Settings", "components": [{
            "type": "RenderSettings", "ambientLight": [0.46, 0.49, 0.56], "fog": True, "fogColor": "#c6d8e8",
            "fogMode": "Linear", "fogStartDistance": 80, "fogEndDistance": 400, "skybox": "materials/Sky.json",
            "sun": "Sun", "shadowDistance": 60}]},
        {"name": "Sun", "rotation": [42, -35, 0], "components": [{
            "type": "Light", "color": "#fff4e0", "intensity": 1.0, "shadows": "Soft", "shadowStrength": 0.7}]},
        {"name": "Ground", "scale": [40, 1, 40], "components": [
            {"type": "MeshFilter", "mesh": "Plane"},
            {"type": "MeshRenderer", "materials": ["materials/Asphalt.json"], "castShadows": False}]},
        {"name": "Camera", "position": camera[0], "rotation": camera[1], "components": [
            {"type": "Camera", "fieldOfView": 40, "farClipPlane": 600}]},
    ]
    for k, (bus, _, _) in enumerate(buses):
        x = (k - (len(buses) - 1) / 2) * spacing
        objects.append({"template": f"DisplayVehicles/{bus}", "name": f"Bus {k}", "tag": "Player",
                        "position": [x, 0, 0], "rotation": [0, yaw, 0],
                        "overrides": {"VehicleLook.vehicleName": f"Showroom {k}"}})
    return {"objects": objects}


def scratch_assets(folder, scenes):
    """A folder that reads as the assets folder with the given scenes added."""
    assets = folder / "assets"
    assets.mkdir()
    for entry in (ROOT / "assets").iterdir():
        if entry.name != "scenes":
            (assets / entry.name).symlink_to(entry)
    (assets / "scenes").mkdir()
    for entry in (ROOT / "assets" / "scenes").iterdir():
        (assets / "scenes" / entry.name).symlink_to(entry)
    for name, scene in scenes.items():
        (assets / "scenes" / f"{name}.json").write_text(json.dumps(scene, indent=1) + "\n")
    return assets


def main():
    omnibus = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "debug" / "src" / "app" / "omnibus"
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        pictures = {
            # From ahead and to the right (the doors' side), a little above the roofs.
            "Looks-lineup": (LINEUP, showroom(LINEUP, 4.4, looking((9, 5.5, 25), (0, 1.4, 0)))),
            # Parked at a slant with their doors' sides to a low camera, so the rims show.
            "Looks-city-bus": (CITY_BUS, showroom(CITY_BUS, 5.0, looking((-2.0, 1.9, 18), (-2.0, 1.1, 0)), yaw=-55)),
        }
        assets = scratch_assets(folder, {name: scene for name, (_, scene) in pictures.items()})
        for name, (buses, _) in pictures.items():
            store = folder / f"{name}.db"
            for k, (_, colour, rim) in enumerate(buses):
                run(omnibus, "prefs", "--prefs", store, "set", f"CurrentBodyColorShowroom {k}", "int", colour)
                run(omnibus, "prefs", "--prefs", store, "set", f"CurrentRimShowroom {k}", "int", rim)
            for size in ["1280x720", "2340x1080"]:
                out = OUT / f"{name}-{size}.png"
                run(omnibus, "screenshot", "--assets", assets, "--scene", name, "--seconds", "0.1", "--size", size,
                    "--prefs", store, "--seed", "1", "--out", out)
                print(f"wrote {out.relative_to(ROOT)}")

        # Thirty-four seconds in, the pack in the first bend with the pond beside it.
        for level, word in LEVELS:
            store = folder / f"level{level}.db"
            run(omnibus, "prefs", "--prefs", store, "set", "GraphicLevel", "int", level)
            out = OUT / f"Graphics-{word}-1280x720.png"
            run(omnibus, "screenshot", "--scene", "GamePlay 1", "--ai-player", "--seconds", "34", "--seed", "1",
                "--prefs", store, "--out", out)
            print(f"wrote {out.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
