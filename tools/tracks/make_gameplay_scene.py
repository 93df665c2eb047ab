#!/usr/bin/env python3
"""Writes assets/scenes/GamePlay 1.json: the race scene with its four track layouts.

Every layout's finish line stands at the origin facing +z, so the scene's one grid and one
time-trial start serve them all; the race scene manager activates the layout of the race type.
Per layout: the track geometry (built at load time from the centre line), the path nodes, the
checkpoints (time checkpoints around the lap, speed traps near the ends of the longest
straights), and the triggers (finish line, nitro triggers on the long straights, brake zones
before the tight bends).

Run from anywhere: python3 tools/tracks/make_gameplay_scene.py
"""

import json
import math
import sys
from pathlib import Path

from layouts import LAYOUTS, lap

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "hud"))
from mobile_controls import input_objects  # noqa: E402
from outcome_panels import manager_fields, outcome_panels  # noqa: E402
from race_hud import hud  # noqa: E402
from racer_labels import (MINIMAP_TEXTURE, WORLD_CULLING_MASK, minimap_camera, minimap_texture,  # noqa: E402
                          race_manager_fields, waypoint_arrow_objects)
from scenery import scenery  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "scenes" / "GamePlay 1.json"

# In the scene manager's order: Circuit; Lap Knockout and Checkpoints; Time Trial and
# Elimination; Speed Trap and Drift.
LAYOUT_ORDER = ["Speedway", "Harbour", "Airfield", "Canyon"]

ROAD_WIDTH = 12.0
NODE_SPACING = 16.0        # metres between path nodes
CENTRE_LINE_SPACING = 4.0  # metres between the centre-line points handed to the track builder
TRIGGER_SIZE = [ROAD_WIDTH + 12.0, 6.0, 2.0]
STRAIGHT_CURVATURE = 1 / 300.0   # flatter than this counts as straight
BRAKE_RADIUS = 70.0              # bends tighter than this get a brake zone
BRAKE_ZONE_LENGTH = 45.0
LATERAL_GRIP = 7.0               # m/s^2 a bus may corner at
MPH = 2.237
CHECKPOINT_SPEED = 8.0           # m/s a fair bus averages between time checkpoints
STANDING_START = 8.0             # seconds a bus loses pulling away from the grid
CHECKPOINT_FRACTIONS = [0.22, 0.47, 0.72, 0.93]
GRID_POSITIONS = 8
GROUND_SIZE = 6000.0             # metres, square; the meadow's texture repeats every 20 m
GROUND_CENTRE = (190.0, 130.0)   # about the middle of the four layouts


def vec(x, z, y=0.0):
    return [round(x, 3) + 0.0, round(y, 3) + 0.0, round(z, 3) + 0.0]  # + 0.0 drops "-0.0"


def yaw(dx, dz):
    return round(math.degrees(math.atan2(dx, dz)), 3) + 0.0


def resample(points, spacing):
    """Points every `spacing` metres along a closed polyline (the last equal to the first)."""
    out, carried = [points[0]], 0.0
    for a, b in zip(points, points[1:]):
        seg = math.dist(a, b)
        t = spacing - carried
        while t <= seg:
            out.append((a[0] + (b[0] - a[0]) * t / seg, a[1] + (b[1] - a[1]) * t / seg))
            t += spacing
        carried = seg - (t - spacing)
    if math.dist(out[-1], points[-1]) < spacing * 0.5:
        out.pop()
    return out


def profile(points):
    """Distance, heading and curvature (1 / radius, positive turning right) at each point."""
    n = len(points) - 1
    rows, distance = [], 0.0
    for k in range(n):
        prev, cur, nxt = points[(k - 1) % n], points[k], points[(k + 1) % n]
        h_in = math.atan2(cur[0] - prev[0], cur[1] - prev[1])
        h_out = math.atan2(nxt[0] - cur[0], nxt[1] - cur[1])
        turn = (h_out - h_in + math.pi) % (2 * math.pi) - math.pi
        step = 0.5 * (math.dist(prev, cur) + math.dist(cur, nxt))
        rows.append({"at": cur, "distance": distance, "heading": h_out, "curvature": turn / step if step else 0})
        distance += math.dist(cur, nxt)
    return rows, distance


def smooth_curvature(rows, window=7):
    n = len(rows)
    return [sum(rows[(k + j) % n]["curvature"] for j in range(-window, window + 1)) / (2 * window + 1) for k in range(n)]


def straights(rows):
    """Runs of straight road as (first index, last index, length), longest first."""
    curv = smooth_curvature(rows)
    n = len(rows)
    straight = [abs(c) < STRAIGHT_CURVATURE for c in curv]
    if all(straight):
        return [(0, n - 1, rows[-1]["distance"])]
    start = next(k for k in range(n) if not straight[k])  # begin outside a run so none wraps unseen
    runs, k = [], 0
    while k < n:
        i = (start + k) % n
        if straight[i]:
            first = i
            while k < n and straight[(start + k) % n]:
                k += 1
            last = (start + k - 1) % n
            length = (rows[last]["distance"] - rows[first]["distance"]) % rows[-1]["distance"]
            runs.append((first, last, length))
        k += 1
    return sorted(runs, key=lambda r: -r[2])


def bends(rows):
    """Entries of bends tighter than BRAKE_RADIUS as (entry index, tightest radius)."""
    curv = smooth_curvature(rows, 3)
    n = len(rows)
    found, k = [], 0
    while k < n:
        if abs(curv[k]) > 1 / BRAKE_RADIUS and abs(curv[k - 1]) <= 1 / BRAKE_RADIUS:
            tightest = k
            j = k
            while abs(curv[j % n]) > 1 / BRAKE_RADIUS and j < k + n:
                if abs(curv[j % n]) > abs(curv[tightest % n]):
                    tightest = j
                j += 1
            found.append((k, 1 / abs(curv[tightest % n])))
            k = j
        k += 1
    return found


def at_distance(rows, length, d):
    d %= length
    best = min(rows, key=lambda r: abs(r["distance"] - d))
    return best


def trigger(name, row, extra_components=(), tag=None, lift=0.0):
    x, z = row["at"]
    entry = {
        "name": name,
        "position": vec(x, z, TRIGGER_SIZE[1] / 2 + lift),
        "rotation": [0, yaw(math.sin(row["heading"]), math.cos(row["heading"])), 0],
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": TRIGGER_SIZE}, *extra_components],
    }
    if tag:
        entry = {"name": name, "tag": tag, **{k: v for k, v in entry.items() if k != "name"}}
    return entry


def layout_objects(name):
    centre = lap(LAYOUTS[name])
    fine = resample(centre, 1.0) + [centre[0]]
    rows, length = profile(fine)

    nodes = resample(centre, NODE_SPACING)
    node_entries = [{"name": f"Node {k:03d}", "position": vec(x, z)} for k, (x, z) in enumerate(nodes)]
    path = {
        "name": "Path",
        "active": False,
        "components": [{
            "type": "WaypointCircuit",
            "waypointList": {"items": [f"Layouts/{name}/Path/Node {k:03d}" for k in range(len(nodes))]},
        }],
        "children": node_entries,
    }

    # Time checkpoints share the lap; each adds the time a fair bus needs for the next section.
    checkpoints = []
    fractions = CHECKPOINT_FRACTIONS
    for k, f in enumerate(fractions):
        section = (fractions[(k + 1) % len(fractions)] - f) % 1.0 * length
        row = at_distance(rows, length, f * length)
        checkpoints.append(trigger(f"Time Checkpoint {k + 1}", row, [
            {"type": "Checkpoint", "checkpointType": "TimeCheckpoint", "timeToAdd": round(section / CHECKPOINT_SPEED)}]))
    runs = straights(rows)
    for k, (first, last, run_length) in enumerate(runs[:2]):
        row = at_distance(rows, length, rows[first]["distance"] + 0.8 * run_length)
        checkpoints.append(trigger(f"Speed Trap {k + 1}", row, [{"type": "Checkpoint", "checkpointType": "Speedtrap"}]))

    # The line chimes as the player's bus crosses it, every lap.
    chime = [{"type": "AudioSource", "playOnAwake": False},
             {"type": "checkpointsouund", "CheckPointSound": "sounds/cues/checkpoint.ogg"}]
    triggers = [trigger("FinishLine", rows[0], chime, tag="FinishLine")]
    for k, (first, last, run_length) in enumerate(r for r in runs if r[2] > 120):
        row = at_distance(rows, length, rows[first]["distance"] + 0.1 * run_length)
        triggers.append(trigger(f"Nitro {k + 1}", row, tag="NitroTrigger"))
    for k, (entry, radius) in enumerate(bends(rows)):
        row = at_distance(rows, length, rows[entry]["distance"] - BRAKE_ZONE_LENGTH / 2)
        speed = math.sqrt(LATERAL_GRIP * radius) * MPH
        zone = trigger(f"Brake Zone {k + 1}", row, [{"type": "Brakezone", "targetSpeed": round(speed)}])
        zone["components"][0]["size"] = [TRIGGER_SIZE[0], TRIGGER_SIZE[1], BRAKE_ZONE_LENGTH]
        triggers.append(zone)

    track = {
        "name": "Track",
        "active": False,
        "layer": "Ground",
        "components": [{
            "type": "TrackBuilder",
            "centreLine": [vec(x, z) for x, z in resample(centre, CENTRE_LINE_SPACING)],
            "roadWidth": ROAD_WIDTH,
            "roadMaterial": "materials/Road.json",
            "kerbMaterial": "materials/KerbRed.json",
            "kerbAlternateMaterial": "materials/KerbWhite.json",
            "markingMaterial": "materials/RoadMarking.json",
            "barrierMaterial": "materials/Barrier.json",
            "vergeMaterial": "materials/Verge.json",
            "roadSurface": "Road",
            "barrierSurface": "Barrier",
        }],
        # Under the track, so the scenery shows with its layout only.
        "children": scenery(name, centre),
    }
    layout = {
        "name": name,
        "children": [
            track,
            path,
            {"name": "Checkpoints", "active": False, "components": [{"type": "CheckpointContainer"}], "children": checkpoints},
            {"name": "Triggers", "active": False, "children": triggers},
        ],
    }
    print(f"{name}: lap {length:.0f} m, {len(nodes)} nodes, {len(runs)} straights "
          f"(longest {runs[0][2]:.0f} m), {len(bends(rows))} braking bends")
    return layout


# The cinematic camera's spot groups, by group number: the race types that use a group drive the
# layouts listed (circuit and checkpoints share group 0, lap knockout and drift group 1).
CINEMATIC_GROUPS = [["Speedway", "Harbour"], ["Harbour", "Canyon"], ["Airfield"], ["Canyon"], ["Airfield"]]
SPOT_SPACING = 70.0   # metres of road between spots
SPOT_OFFSET = 15.0    # beside the centre line, beyond the barriers and short of the trees
SPOT_HEIGHT = 4.5


def cinematic_spots(name):
    """Camera spots along a layout, on alternate sides, none nearer any part of the road than
    the barriers (a hairpin's other side included)."""
    centre = lap(LAYOUTS[name])
    fine = resample(centre, 1.0) + [centre[0]]
    rows, length = profile(fine)
    spots, d, side = [], SPOT_SPACING / 2, 1
    while d < length:
        row = at_distance(rows, length, d)
        (x, z), h = row["at"], row["heading"]
        for s in (side, -side):
            sx, sz = x + math.cos(h) * SPOT_OFFSET * s, z - math.sin(h) * SPOT_OFFSET * s
            if min(math.dist((sx, sz), p) for p in fine[::4]) >= SPOT_OFFSET - 1.0:
                spots.append({"name": f"{name} Spot {len(spots) + 1:02d}", "position": vec(sx, sz, SPOT_HEIGHT)})
                break
        d += SPOT_SPACING
        side = -side
    return spots


def cinematic_camera_objects():
    groups = [{"name": f"Spots {k}", "children": [spot for name in names for spot in cinematic_spots(name)]}
              for k, names in enumerate(CINEMATIC_GROUPS)]
    return {"name": "Cinematic Spots", "children": groups}


def grid(name):
    """Two staggered columns behind the finish line, grid position 1 at the front left."""
    children = []
    for k in range(GRID_POSITIONS):
        x = -3.0 if k % 2 == 0 else 3.0
        z = -12.0 - 7.0 * k
        children.append({"name": f"Grid {k + 1}", "position": vec(x, z, 0.3)})
    return {"name": name, "components": [{"type": "SpawnpointContainer"}], "children": children}


def initial_checkpoint_time():
    """The clock a checkpoints race starts with: the run from the grid to the first checkpoint
    of the layout that race type drives on (the second)."""
    points = lap(LAYOUTS[LAYOUT_ORDER[1]])
    length = sum(math.dist(a, b) for a, b in zip(points, points[1:]))
    return round(CHECKPOINT_FRACTIONS[0] * length / CHECKPOINT_SPEED + STANDING_START)



def sound_manager():
    """The race's audio hub, named as the buses look it up for their drivers' voices. The music
    (tools/make_race_sounds.py) starts with the countdown and plays the three race tracks in
    turn; the cues are the "GO!" fanfare, the checkpoint chime and the speed-trap flash."""
    return {"name": "Sound Manager", "components": [
        {"type": "AudioSource", "playOnAwake": False},
        {"type": "SoundManager", "musicStart": "BeforeCountdown", "playMode": "Order", "musicVolume": 0.3,
         "backgroundMusic": [f"sounds/music/{track}.ogg" for track in ("open_road", "night_shift", "coast_road")],
         "defaultSounds": {"startRaceSound": "sounds/cues/start.ogg", "checkpointSound": "sounds/cues/checkpoint.ogg",
                           "speedTrapSound": "sounds/cues/speedtrap.ogg"}}]}

def scene():
    layouts = [layout_objects(name) for name in LAYOUT_ORDER]

    def each(part):
        return [f"Layouts/{name}/{part}" for name in LAYOUT_ORDER]

    return {"objects": [
        # First, so the scenery is merged at the player's graphics level from the start.
        {"name": "Graphics Quality", "components": [{"type": "GraphicsQuality"}]},
        {"name": "Render Settings", "components": [{
            "type": "RenderSettings", "ambientLight": [0.44, 0.47, 0.54], "fog": True, "fogColor": "#c6d8e8",
            "fogMode": "Linear", "fogStartDistance": 150, "fogEndDistance": 900, "skybox": "materials/Sky.json",
            "sun": "Sun", "shadowDistance": 90}]},
        {"name": "Sun", "rotation": [40, -30, 0], "components": [{
            "type": "Light", "color": "#fff4e0", "intensity": 0.95, "shadows": "Soft", "shadowStrength": 0.75}]},
        # Ground well past the fog on every side of every layout, so no view finds its edge.
        {"name": "Ground", "layer": "Ground", "position": [GROUND_CENTRE[0] - GROUND_SIZE / 2, 0,
                                                           GROUND_CENTRE[1] - GROUND_SIZE / 2], "components": [
            {"type": "Terrain", "heightmapResolution": 2, "size": [GROUND_SIZE, 10, GROUND_SIZE], "heights": [0, 0, 0, 0],
             "layers": ["Grass"], "alphamapWidth": 1, "alphamapHeight": 1, "alphamaps": [1]},
            {"type": "TerrainCollider"}],
         "children": [{"name": "Grass", "position": [GROUND_SIZE / 2, 0, GROUND_SIZE / 2],
                       "scale": [GROUND_SIZE / 10, 1, GROUND_SIZE / 10], "components": [
             {"type": "MeshFilter", "mesh": "Plane"},
             {"type": "MeshRenderer", "materials": ["materials/Meadow.json"], "castShadows": False}]}]},
        {"name": "SurfaceManager", "components": [{
            "type": "SurfaceManager",
            "physicMaterialSurface": [{"surfaceName": "Road", "surfaceType": "OnRoad", "physicMaterial": "Road",
                                       "allowSkidmark": True}],
            "terrainSurfaceTypes": [{"surfaceName": "Grass", "surfaceType": "OffRoad", "texture": "Grass",
                                     "isPenaltySurface": True}]}]},
        # Every tyre mark of the race, one mesh for all the buses.
        # The marks lie on the road, so they belong to the ground, which the water never mirrors.
        {"name": "Skidmarks", "layer": "Ground", "components": [{"type": "Skidmark", "skidmarksMaterial": "materials/Skidmarks.json"}]},
        {"name": "Layouts", "children": layouts},
        grid("Grid"),
        grid("SpeedTrapGrid"),
        {"name": "TimeTrialStart", "position": vec(0, -95, 0.3)},
        {"name": "RankManager", "components": [{"type": "RankManager"}]},
        # A racer that gets below the ground or far from the road is put back on the route at once.
        {"name": "TrackBounds", "components": [{"type": "TrackBounds", "fallDepth": 4, "boundsDistance": 40}]},
        sound_manager(),
        {"name": "Cameras", "children": [
            {"name": "Grid Camera", "position": [-14, 7, 12], "rotation": [18, 160, 0], "components": [
                {"type": "Camera", "fieldOfView": 55, "farClipPlane": 1500, "cullingMask": WORLD_CULLING_MASK}]},
            # A bus is four times a car's length, and so is the one tailgating the player: the chase
            # view sits close and high enough that its sight line clears a bus roof (3.2 m) at the
            # tailgater's front, 7 m behind the player's centre.
            {"name": "Player Camera", "position": [0, 4, -70], "components": [
                {"type": "Camera", "fieldOfView": 60, "farClipPlane": 1500, "cullingMask": WORLD_CULLING_MASK},
                # On the grid it stands higher, over the bus behind, so the player's own bus and
                # its marker fill the view until the start.
                {"type": "PlayerCamera", "distance": 15, "height": 7, "lookAtHeight": 2,
                 "gridDistance": 18, "gridHeight": 9}]},
            # Replays: from the spot nearest the player's bus, zooming in as it comes near.
            {"name": "Cinematic Camera", "position": [0, 5, -20], "components": [
                {"type": "Camera", "enabled": False, "fieldOfView": 60, "farClipPlane": 1500,
                 "cullingMask": WORLD_CULLING_MASK},
                {"type": "CinematicCamera", "CameraPositionsParent": "Cinematic Spots/Spots 0",
                 "Cinematic_Camera": [f"Cinematic Spots/Spots {k}" for k in range(len(CINEMATIC_GROUPS))]}]},
            minimap_camera()]},
        cinematic_camera_objects(),
        hud(outcome_panels()),
        *input_objects(),
        *waypoint_arrow_objects(),
        {"name": "CameraManager", "components": [{
            "type": "CameraManager", "startingGridCamera": "Cameras/Grid Camera", "playerCamera": "Cameras/Player Camera",
            "cinematicCamera": "Cameras/Cinematic Camera", "minimapCamera": "Cameras/Minimap Camera"}]},
        {"name": "MyGameManager", "components": [{
            "type": "MyGameManager",
            "SpawnPointforSpeedTrap": "SpeedTrapGrid",
            "Vexa_Points": each("Checkpoints"), "Vexa_Paths": each("Path"),
            "Vexa_triggers": each("Triggers"), "Vexa_Tracks": each("Track"), **manager_fields()}]},
        {"name": "DataLoader", "components": [{"type": "DataLoader"}]},
        {"name": "RaceManager", "components": [{
            "type": "RaceManager", "_raceType": "Circuit", "totalLaps": 3, "totalRacers": 6,
            "loadRacePreferences": True, "initialCheckpointTime": initial_checkpoint_time(),
            "spawnpointContainer": "Grid", "timeTrialStartPoint": "TimeTrialStart",
            "playerCar": "PlayerVehicles/CityBus",
            "opponentCars": [f"Opponents/{bus}" for bus in ["CityBus", "Coach", "DoubleDecker", "Minibus", "SchoolBus"]],
            "raceRewards": [{"currency": 1000, "vehicleUnlock": "", "trackUnlock": ""},
                            {"currency": 500, "vehicleUnlock": "", "trackUnlock": ""},
                            {"currency": 250, "vehicleUnlock": "", "trackUnlock": ""}],
            **race_manager_fields()},
            # Records the race for the replay; the race manager looks for it on its own object.
            {"type": "ReplayManager"}]},
    ]}


def main():
    race = scene()
    OUT.write_text(json.dumps(race, indent=1) + "\n")
    print(f"wrote {OUT.relative_to(ROOT)}")
    # The kit menu's tracks are this scene with one layout each; they follow it.
    sys.path.insert(0, str(ROOT / "tools" / "kit"))
    from make_kit_scenes import write_track_scenes  # noqa: E402
    write_track_scenes(race)
    texture = ROOT / "assets" / MINIMAP_TEXTURE
    texture.parent.mkdir(parents=True, exist_ok=True)
    texture.write_text(json.dumps(minimap_texture()) + "\n")
    print(f"wrote {texture.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
