#!/usr/bin/env python3
"""Writes the five bus templates: assets/resources/PlayerVehicles/<Name>.json for the player,
assets/resources/Opponents/<Name>.json for the computer drivers and
assets/resources/DisplayVehicles/<Name>.json, the looks alone, for menus to show.

Every bus is a rigid body with a box hull, four wheel colliders (each with its Wheels and a
skid sound), visual wheels, brake lights, a nitro group, engine and nitro sounds, a
Statistics record and its VehicleLook (the colours and rims it can wear). Its looks (body,
paint panels, tyre and rim models, tools/bus_models.py) are written to assets/models/buses/
and their materials to assets/materials/buses/ at the same time. The BUSES table below is the tuning; docs/tuning.md says why each value is
what it is. The suspension follows from mass and travel, so a heavier bus gets stiffer springs
and sits at the same height.

Run from anywhere: python3 tools/make_buses.py
"""

import json
import math
from pathlib import Path

from bus_cab import cab_parts, eye
from bus_models import RIMS, STYLES, model_path, write_models

ROOT = Path(__file__).resolve().parent.parent / "assets" / "resources"
MATERIALS = Path(__file__).resolve().parent.parent / "assets" / "materials" / "buses"
G = 9.81

# name, shown name, body (length, width, height), mass kg, centre of mass height, wheel
# radius, wheelbase, rear axle from the back, tuning.
BUSES = [
    dict(name="CityBus", shown="City Bus", paint="#f2b705", length=12.0, width=2.55, height=3.1, mass=11000,
         com_y=0.85, radius=0.5, wheelbase=6.0, rear_overhang=3.0, propulsion="RWD",
         topSpeed=62, engineTorque=7000, boost=18500, brakeTorque=7000, brakeForce=38000, handbrakeTourque=20000,
         maxSteerAngle=34, maxReverseSpeed=20, antiRollAmount=30000, downforce=250, steerHelper=0.8, traction=0.5,
         nitroStrength=5, nitroAddedSpeed=20, nitroDepletionRate=0.25, nitroRegenerationRate=0.1, wheelDampingRate=61,
         numberOfGears=6),
    dict(name="Coach", shown="Coach", paint="#2c5fa8", length=12.5, width=2.55, height=3.5, mass=13000,
         com_y=1.0, radius=0.52, wheelbase=6.6, rear_overhang=3.2, propulsion="RWD",
         topSpeed=78, engineTorque=7200, boost=19500, brakeTorque=8000, brakeForce=42000, handbrakeTourque=30000,
         maxSteerAngle=28, maxReverseSpeed=18, antiRollAmount=42000, downforce=320, steerHelper=0.9, traction=0.5,
         nitroStrength=4, nitroAddedSpeed=25, nitroDepletionRate=0.2, nitroRegenerationRate=0.08, wheelDampingRate=59,
         numberOfGears=7),
    dict(name="SchoolBus", shown="School Bus", paint="#ffb000", length=10.8, width=2.45, height=3.0, mass=9000,
         com_y=0.8, radius=0.48, wheelbase=5.6, rear_overhang=2.6, propulsion="RWD",
         topSpeed=58, engineTorque=6000, boost=17000, brakeTorque=6500, brakeForce=34000, handbrakeTourque=20000,
         maxSteerAngle=36, maxReverseSpeed=20, antiRollAmount=26000, downforce=220, steerHelper=0.7, traction=0.8,
         nitroStrength=5.5, nitroAddedSpeed=15, nitroDepletionRate=0.3, nitroRegenerationRate=0.14, wheelDampingRate=50,
         numberOfGears=5),
    # The tall, heavy double decker presses its rear tyres down hard: a weaker handbrake
    # would not lock them, and its tail would never step out for a drift.
    dict(name="DoubleDecker", shown="Double Decker", paint="#c8102e", length=11.2, width=2.55, height=4.2, mass=12500,
         com_y=1.15, radius=0.5, wheelbase=5.9, rear_overhang=2.9, propulsion="RWD",
         topSpeed=55, engineTorque=7400, boost=23500, brakeTorque=7500, brakeForce=40000, handbrakeTourque=29000,
         maxSteerAngle=32, maxReverseSpeed=16, antiRollAmount=55000, downforce=300, steerHelper=1.0, traction=0.6,
         nitroStrength=6, nitroAddedSpeed=18, nitroDepletionRate=0.25, nitroRegenerationRate=0.1, wheelDampingRate=91,
         numberOfGears=6),
    dict(name="Minibus", shown="Minibus", paint="#f4f1e8", length=8.8, width=2.3, height=2.8, mass=5500,
         com_y=0.7, radius=0.42, wheelbase=4.6, rear_overhang=2.0, propulsion="FWD",
         topSpeed=80, engineTorque=3500, boost=10500, brakeTorque=4000, brakeForce=19000, handbrakeTourque=9000,
         maxSteerAngle=38, maxReverseSpeed=25, antiRollAmount=16000, downforce=150, steerHelper=0.6, traction=0.4,
         nitroStrength=4.5, nitroAddedSpeed=22, nitroDepletionRate=0.35, nitroRegenerationRate=0.12, wheelDampingRate=17.8,
         numberOfGears=6),
]

TRAVEL = 0.3
TARGET = 0.5
# At rest the spring carries a wheel's share with this much travel beyond its target point.
REST_EXTRA = 0.2 * TRAVEL
# Fraction of critical damping for the sprung mass of one wheel.
DAMPING_RATIO = 0.35

TUNING_FIELDS = ["topSpeed", "engineTorque", "boost", "brakeTorque", "brakeForce", "handbrakeTourque", "maxSteerAngle",
                 "maxReverseSpeed", "antiRollAmount", "downforce", "steerHelper", "traction", "nitroStrength",
                 "nitroAddedSpeed", "nitroDepletionRate", "nitroRegenerationRate", "numberOfGears", "wheelDampingRate"]

# The models carry their colours; these draw them (shared, so like parts of every bus draw together).
BODY = "materials/BusBody.json"
WHEEL = "materials/BusWheel.json"
BRAKE_LIGHT = "materials/BrakeLight.json"
WINDSCREEN = "materials/BusWindscreen.json"
TYRE_WIDTH = 0.35

WHEELS = [("FL", -1, 1), ("FR", 1, 1), ("RL", -1, -1), ("RR", 1, -1)]

# The colours a bus can be painted in, after its own factory paint (colour 0). Every bus offers
# the same list, so a colour keeps its number from bus to bus.
BODY_COLOURS = [("Racing Red", "#c4161c"), ("Ocean Blue", "#1f5fbf"), ("Forest Green", "#2f7d3a"),
                ("Sunset Orange", "#f06c1a"), ("Midnight Black", "#1b1d22"), ("Pearl White", "#ecebe4"),
                ("Royal Purple", "#5e3a99")]
PAINT_GLOSS = 0.5


def paint_material(design):
    return f"materials/buses/{design['name']}Paint.json"


def rim_material(rim):
    return f"materials/buses/{rim['model']}.json"


def write_materials():
    MATERIALS.mkdir(parents=True, exist_ok=True)
    for design in BUSES:
        (MATERIALS / f"{design['name']}Paint.json").write_text(json.dumps(
            {"shader": "Standard", "color": design["paint"], "floats": {"_Glossiness": PAINT_GLOSS}}) + "\n")
    for rim in RIMS:
        (MATERIALS / f"{rim['model']}.json").write_text(json.dumps(
            {"shader": "Standard", "color": rim["colour"], "floats": {"_Glossiness": rim["gloss"]}}) + "\n")


def vehicle_look(design):
    """The bus's paint and rims: its factory look first, then what a player may choose."""
    return {"type": "VehicleLook", "vehicleName": design["shown"],
            "bodyColors": [{"name": "Factory", "color": design["paint"]}] +
                          [{"name": name, "color": colour} for name, colour in BODY_COLOURS],
            "rims": [{"name": rim["name"], "mesh": model_path(rim["model"]), "material": rim_material(rim)}
                     for rim in RIMS],
            "paintParts": ["Paint"], "bodyPart": "Body", "bareBody": model_path(design["name"] + "Bare"),
            "rimParts": [f"Wheels/{tag}/Rim" for tag, _, _ in WHEELS],
            "wheelParts": [f"Wheels/{tag}/Wheel" for tag, _, _ in WHEELS], "bareWheel": model_path("Tyre")}


def r(v):
    return round(v, 3)


def mesh(name, position, scale, material, rotation=None, mesh_name="Cube"):
    entry = {"name": name, "layer": "Vehicle", "position": [r(p) for p in position], "scale": [r(s) for s in scale],
             "components": [{"type": "MeshFilter", "mesh": mesh_name},
                            {"type": "MeshRenderer", "materials": [material]}]}
    if rotation:
        entry["rotation"] = rotation
    return entry


def flame(name, x):
    # Bursts only: the controller switches continuous emission off and emits while nitro burns.
    return {"name": name, "layer": "Vehicle", "position": [x, 0, 0], "rotation": [0, 180, 0], "components": [
        {"type": "ParticleEmitter", "emitting": False, "lifetime": 0.25, "startSpeed": 6, "startSize": 0.35,
         "startColor": "#59a8ff", "spreadAngle": 8, "maxParticles": 60}]}


def camera_positions(L, W, H, driver_eye):
    """The player camera's views from the bus, in the order the switch steps through them: the
    driver's eyes (the head turns), the front bumper, and high above the back."""
    def placement(name, mode, position, rotation):
        return {"name": name, "layer": "Vehicle", "position": [r(p) for p in position], "rotation": rotation,
                "components": [{"type": "ChildCameraPosition", "mode": mode}]}
    return {"name": "Camera Positions", "layer": "Vehicle", "children": [
        placement("Driver", "FirstPerson", driver_eye, [4, 0, 0]),
        placement("Bumper", "Fixed", [0, 1.0, L / 2 + 0.15], [2, 0, 0]),
        placement("High Rear", "Fixed", [0, H + 4.0, -L / 2 - 9.0], [16, 0, 0]),
    ]}


def visual_wheel(tag, x, z, radius):
    """The wheel with its factory rim, and the rim a player may change it for (shown only then,
    when the wheel becomes a bare tyre); the hub faces outwards, so on the left the models are
    turned round."""
    turned = [0, 180, 0] if x < 0 else None
    size = [TYRE_WIDTH, radius, radius]
    rim = mesh("Rim", [0, 0, 0], size, rim_material(RIMS[0]), rotation=turned, mesh_name=model_path(RIMS[0]["model"]))
    rim["active"] = False
    # Inside the tyre's outline from anywhere the sun stands: the tyre's shadow is the rim's.
    rim["components"][1]["castShadows"] = False
    return {"name": tag, "layer": "Vehicle", "position": [r(x), r(radius), r(z)], "children": [
        mesh("Wheel", [0, 0, 0], size, WHEEL, rotation=turned, mesh_name=model_path("Wheel")), rim]}


def visual_wheels(design):
    L, W, radius = design["length"], design["width"], design["radius"]
    rear_axle = -L / 2 + design["rear_overhang"]
    front_axle = rear_axle + design["wheelbase"]
    track = W / 2 - 0.25
    return [visual_wheel(tag, side * track, front_axle if end > 0 else rear_axle, radius) for tag, side, end in WHEELS]


def looks(design):
    """The parts a bus is seen by: its body (with the factory paint, so buses of a kind draw
    together), its paint panels (shown only when repainted, the body bare of its paint then) and
    (under Wheels) its wheels."""
    paint = mesh("Paint", [0, 0, 0], [1, 1, 1], paint_material(design), mesh_name=model_path(design["name"] + "Paint"))
    paint["active"] = False
    return [mesh("Body", [0, 0, 0], [1, 1, 1], BODY, mesh_name=model_path(design["name"])), paint]


def display_bus(design):
    """The bus as a menu shows it: its looks on a turntable, no physics, no driver."""
    return {"name": design["name"], "layer": "Vehicle", "components": [vehicle_look(design)],
            "children": looks(design) + [{"name": "Wheels", "layer": "Vehicle", "children": visual_wheels(design)}]}


def bus(design, player):
    L, W, H = design["length"], design["width"], design["height"]
    radius = design["radius"]
    rear_axle = -L / 2 + design["rear_overhang"]
    front_axle = rear_axle + design["wheelbase"]
    track = W / 2 - 0.25
    load = design["mass"] * G / 4
    spring = load / REST_EXTRA
    damper = DAMPING_RATIO * 2 * math.sqrt(spring * design["mass"] / 4)
    # The mount sits so that at rest (target + the extra) the tyre touches y = 0.
    rest_extension = TRAVEL - (TARGET * TRAVEL + REST_EXTRA)
    mount_y = radius + rest_extension
    clearance = 0.45
    hull_centre = [0, clearance + (H - clearance) / 2, 0]
    # The hull collider starts a little above the painted body: the wheels carry the bus, and a
    # box skimming the road would only cost contact tests and snag on kerbs.
    collider_bottom = clearance + 0.2
    collider_centre = [0, collider_bottom + (H - collider_bottom) / 2, 0]
    collider_size = [W, H - collider_bottom, L]

    wheel_colliders = []
    for tag, side, end in WHEELS:
        z = front_axle if end > 0 else rear_axle
        wheel_colliders.append({
            "name": tag, "layer": "Vehicle", "position": [r(side * track), r(mount_y), r(z)],
            "components": [
                {"type": "WheelCollider", "radius": radius, "suspensionDistance": TRAVEL,
                 "suspensionSpring": {"spring": r(spring), "damper": r(damper), "targetPosition": TARGET},
                 "mass": 50},
                {"type": "AudioSource", "clip": "sounds/vehicles/skid.wav", "loop": True, "volume": 0,
                 "spatialBlend": 1, "minDistance": 3, "playOnAwake": False},
                {"type": "Wheels"},
            ]})

    controller = {
        "type": "Car_Controller",
        "_propulsion": design["propulsion"],
        "_speedUnit": "MPH",
        "FL_Wheel": "Wheels/FL", "FR_Wheel": "Wheels/FR", "RL_Wheel": "Wheels/RL", "RR_Wheel": "Wheels/RR",
        "FL_WheelCollider": "WheelColliders/FL", "FR_WheelCollider": "WheelColliders/FR",
        "RL_WheelCollider": "WheelColliders/RL", "RR_WheelCollider": "WheelColliders/RR",
        "centerOfMass": [0, design["com_y"], r(-0.05 * L)],
        "engineAudioSource": ".", "nitroAudioSource": "NitroSound",
        "engineSound": "sounds/vehicles/engine.wav", "nitroSound": "sounds/vehicles/nitro.wav",
        "crashSounds": ["sounds/vehicles/crash1.wav", "sounds/vehicles/crash2.wav", "sounds/vehicles/crash3.wav"],
        "Ouch": "sounds/vehicles/ouch.wav", "OhShit": "sounds/vehicles/ohshit.wav",
        "enableNitro": True, "enableSlipstream": True,
        "PlayerNitro": player,
        "brakelightGroup": "BrakeLights", "nitroGroup": "Nitro",
        # From mid-height of the hull, so the ray starts inside this bus and sees the one ahead.
        "slipstreamRayHeight": r(H / 2), "slipstreamRayLength": 20, "slipstreamStrength": 2.5,
        "wheelMass": 50, "suspensionSpring": r(spring), "suspensionDamper": r(damper),
    }
    for field in TUNING_FIELDS:
        controller[field] = design[field]

    # The cab behind the windscreen with the driver at the wheel, which the controller turns.
    cab, controller["steeringWheel"] = cab_parts(design, STYLES[design["name"]], model_path, BODY, WINDSCREEN)

    # Lit lenses over the tail lamps of the body; the controller shows them while braking.
    lens_z = -L / 2 - 0.02
    children = [
        *looks(design),
        # The hull sits on a part of its own, not on the bus's root: a respawn moves every part
        # below the root to the layer that passes through other racers, the hull included.
        {"name": "Hull", "layer": "Vehicle", "components": [
            {"type": "BoxCollider", "center": [r(c) for c in collider_centre], "size": [r(s) for s in collider_size]}]},
        {"name": "WheelColliders", "layer": "Vehicle", "children": wheel_colliders},
        {"name": "Wheels", "layer": "Vehicle", "children": visual_wheels(design)},
        {"name": "BrakeLights", "layer": "Vehicle", "active": False, "children": [
            mesh("Left", [-W / 2 + 0.25, 1.01, lens_z], [0.4, 0.25, 0.03], BRAKE_LIGHT),
            mesh("Right", [W / 2 - 0.25, 1.01, lens_z], [0.4, 0.25, 0.03], BRAKE_LIGHT)]},
        {"name": "Nitro", "layer": "Vehicle", "position": [0, 0.5, r(-L / 2 - 0.1)], "children": [
            flame("Flame L", -0.5), flame("Flame R", 0.5)]},
        {"name": "NitroSound", "layer": "Vehicle", "position": [0, 0.5, r(-L / 2)], "components": [
            {"type": "AudioSource", "clip": "sounds/vehicles/nitro.wav", "loop": True, "volume": 0,
             "spatialBlend": 1, "minDistance": 3, "playOnAwake": False}]},
        *cab,
        camera_positions(L, W, H, eye(design, STYLES[design["name"]])),
    ]
    return {
        "name": design["name"],
        "tag": "Player" if player else "Untagged",
        "layer": "Vehicle",
        "components": [
            {"type": "Rigidbody", "mass": design["mass"]},
            {"type": "AudioSource", "clip": "sounds/vehicles/engine.wav", "loop": True, "spatialBlend": 1,
             "minDistance": 3, "playOnAwake": False},
            controller,
            {"type": "Statistics", "racerDetails": {"racerName": "Player" if player else "", "vehicleName": design["shown"]}},
            {"type": "ProgressTracker"},
            vehicle_look(design),
        ] + ([{"type": "PlayerControl", "inputType": "Desktop"}, {"type": "WaypointArrow"},
            ai_driver(hull_centre, enabled=False)] if player else [ai_driver(hull_centre)]),
        "children": children,
    }


def ai_driver(hull_centre, enabled=True):
    # The sensor rays start at the bus's origin, which sits on the road; raised to the middle
    # of the hull they meet other buses and barriers instead of passing under them. The
    # player's bus carries one switched off, for when the AI takes over its wheel.
    driver = {"type": "OpponentControl", "sensorHeight": r(hull_centre[1])}
    if not enabled:
        driver["enabled"] = False
    return driver


def main():
    write_models(BUSES)
    write_materials()
    for folder, player in (("PlayerVehicles", True), ("Opponents", False)):
        out = ROOT / folder
        out.mkdir(parents=True, exist_ok=True)
        for design in BUSES:
            (out / (design["name"] + ".json")).write_text(json.dumps(bus(design, player), indent=2) + "\n")
    out = ROOT / "DisplayVehicles"
    out.mkdir(parents=True, exist_ok=True)
    for design in BUSES:
        (out / (design["name"] + ".json")).write_text(json.dumps(display_bus(design), indent=2) + "\n")


if __name__ == "__main__":
    main()
