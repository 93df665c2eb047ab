#!/usr/bin/env python3
"""Writes the motorbike: assets/resources/PlayerVehicles/Motorbike.json for the player and
assets/resources/Opponents/Motorbike.json for the computer drivers, with its models in
assets/models/motorbike/.

The bike is a rigid body with a narrow box hull and two wheel colliders on its centre line.
Everything that leans hangs under "Chassis": the body, the wheel meshes, the foot pegs and the
rider, a figure of jointed parts (hips, torso, head, upper and lower arms, hands, thighs,
shins, boots) that the rider component poses every frame: hands on the grips of the
handlebars, boots on the pegs, head looking where the bike steers. The handlebars hang under
the chassis too; the controller turns them with the front wheel.

Models are in the bike's space: origin on the road under the middle of the bike, +z forward.
Each bone's model hangs from its joint down its own -y.

Run from anywhere: python3 tools/make_motorbike.py
"""

import json
import math
from pathlib import Path

from jointed_figure import figure, limb
from meshkit import Model, hex_colour, shade

ASSETS = Path(__file__).resolve().parent.parent / "assets"
MODELS = ASSETS / "models" / "motorbike"

NAME, SHOWN = "Motorbike", "Motorbike"
RADIUS = 0.32
FRONT_Z, REAR_Z = 0.72, -0.72
TRAVEL = 0.15
MASS = 260  # the bike and its rider

# Tuning, in miles per hour where it is a speed: about as quick round a lap as the buses, not a
# rocket. A light bike needs little torque; its grip, not its engine, sets its corners. The rear
# brake alone stops short of locking the wheel (a locked rear wheel holds no line and the bike
# spins), the body force does the rest; and a little less lock than the default keeps it from
# circling round a point it cannot reach at walking pace.
TUNING = dict(topSpeed=62, engineTorque=330, boost=250, brakeTorque=120, brakeForce=1600, maxSteerAngle=16,
              downforce=4, leanAmount=60, maxLeanAngle=40, leanDamping=2.5, steerHelper=0.5, traction=0.5,
              nitroStrength=5, nitroAddedSpeed=20, nitroDepletionRate=0.25, nitroRegenerationRate=0.1,
              numberOfGears=5)

PAINT = hex_colour("#e03a1e")
PAINT_DARK = shade(PAINT, 0.7)
BLACK = hex_colour("#1a1a1c")
METAL = hex_colour("#9aa0a6")
CHROME = hex_colour("#d4d8dc")
TYRE = hex_colour("#1c1c1c")
TYRE_WALL = hex_colour("#2a2a2a")
LAMP = hex_colour("#fff3c8")
TAIL = hex_colour("#7a0d0d")
SEAT = hex_colour("#262322")
JACKET = hex_colour("#1f5fae")
JACKET_DARK = shade(JACKET, 0.75)
TROUSERS = hex_colour("#2b2f36")
GLOVE = hex_colour("#141414")
BOOT = hex_colour("#3a2a1e")
HELMET = hex_colour("#f2f2ee")
VISOR = hex_colour("#23303c")

MATERIAL = "materials/BusBody.json"  # vertex colours under one standard material
BRAKE_LIGHT = "materials/BrakeLight.json"

# The rider's joints, in the frame of the bone above (metres; rotations in degrees, positive x
# pitching the bone's forward down). The rest pose is close to riding already; the rider
# component reaches the rest of the way.
SEAT_POSITION = [0, 0.88, -0.3]
TORSO_LEAN = 38
BONES = dict(
    torso=dict(at=[0, 0.04, 0], rot=[TORSO_LEAN, 0, 0], length=0.56),
    head=dict(at=[0, 0.6, 0.02], rot=[-TORSO_LEAN + 4, 0, 0]),
    upper_arm=dict(at=[0.2, 0.52, 0], rot=[-95, 0, 0], length=0.34),
    lower_arm=dict(at=[0, -0.34, 0], rot=[-25, 0, 0], length=0.32),
    hand=dict(at=[0, -0.32, 0], length=0.1),
    upper_leg=dict(at=[0.13, 0, 0], rot=[-78, 0, 0], length=0.44),
    lower_leg=dict(at=[0, -0.44, 0], rot=[95, 0, 0], length=0.44),
    foot=dict(at=[0, -0.44, 0], length=0.24),
)
GRIP = [0.3, 0, -0.04]        # each grip from the handlebar's pivot
HANDLEBAR_PIVOT = [0, 1.02, 0.42]
PEG = [0.21, 0.36, -0.08]      # each foot peg in the chassis


def r(v):
    return round(v, 3)


def body():
    m = Model()
    # Frame rails from the steering head down to the swing-arm pivot, and the swing arm.
    m.box((-0.05, 0.55, -0.35), (0.05, 0.62, 0.5), METAL)
    m.box((-0.04, 0.3, -0.72), (0.04, 0.36, -0.3), METAL, faces={"+y": CHROME})
    # The engine block under the tank, with its cylinders.
    m.box((-0.16, 0.28, -0.25), (0.16, 0.6, 0.22), BLACK, faces={"+x": METAL, "-x": METAL})
    for z in (-0.05, 0.12):
        m.cylinder_y(0.58, 0.72, 0.07, 0.07, 8, METAL, centre=(0.0, z))
    # Tank and seat, the tank in paint with a darker stripe along its top.
    m.prism_x([(0.45, 0.78), (0.42, 0.98), (0.1, 1.02), (-0.12, 0.9), (-0.12, 0.74)], -0.17, 0.17, PAINT,
              edge_colours={1: PAINT_DARK, 2: PAINT_DARK})
    m.prism_x([(-0.1, 0.8), (-0.1, 0.88), (-0.62, 0.86), (-0.7, 0.8)], -0.15, 0.15, SEAT)
    # Tail with its lamp, number plate below it.
    m.prism_x([(-0.55, 0.7), (-0.6, 0.82), (-0.86, 0.9), (-0.88, 0.8)], -0.12, 0.12, PAINT)
    m.box((-0.07, 0.8, -0.9), (0.07, 0.85, -0.875), TAIL)
    m.box((-0.1, 0.55, -0.92), (0.1, 0.68, -0.9), hex_colour("#f5c518"))
    # Exhaust along the right-hand side.
    m.box((0.16, 0.3, -0.7), (0.24, 0.38, -0.1), CHROME)
    # Front fork from the steering head to the hub, the fairing and its lamp.
    for x in (-0.09, 0.09):
        m.box((x - 0.025, RADIUS, FRONT_Z - 0.03), (x + 0.025, 1.0, FRONT_Z + 0.0), CHROME)
    m.prism_x([(0.62, 0.8), (0.7, 0.95), (0.58, 1.12), (0.45, 1.05)], -0.18, 0.18, PAINT, edge_colours={0: PAINT_DARK})
    m.box((-0.07, 0.86, 0.66), (0.07, 0.96, 0.7), LAMP)
    # Mudguards over both wheels.
    m.box((-0.08, RADIUS + 0.33, FRONT_Z - 0.25), (0.08, RADIUS + 0.36, FRONT_Z + 0.22), PAINT)
    m.box((-0.09, RADIUS + 0.35, REAR_Z - 0.1), (0.09, RADIUS + 0.38, REAR_Z + 0.3), BLACK)
    return m


def wheel():
    """A tyre of radius 1 and width 1 about x, with spokes that show it turning."""
    m = Model()
    m.cylinder_x(-0.5, 0.5, 1.0, 20, TYRE, cap_colour=TYRE_WALL)
    m.cylinder_x(0.5, 0.55, 0.78, 20, METAL, caps=(False, True))
    m.cylinder_x(-0.55, -0.5, 0.78, 20, METAL, caps=(True, False))
    m.cylinder_x(0.55, 0.6, 0.22, 10, CHROME, caps=(False, True))
    m.cylinder_x(-0.6, -0.55, 0.22, 10, CHROME, caps=(True, False))
    for k in range(3):
        a = math.pi * k / 3
        dy, dz = math.sin(a), math.cos(a)
        for side in (0.56, -0.56):
            m.polygon([(side, -0.75 * dy - 0.06 * dz, -0.75 * dz + 0.06 * dy),
                       (side, 0.75 * dy - 0.06 * dz, 0.75 * dz + 0.06 * dy),
                       (side, 0.75 * dy + 0.06 * dz, 0.75 * dz - 0.06 * dy),
                       (side, -0.75 * dy + 0.06 * dz, -0.75 * dz - 0.06 * dy)], (1 if side > 0 else -1, 0, 0), BLACK)
    return m


def handlebars():
    m = Model()
    gx, _, gz = GRIP
    m.box((-gx, -0.02, gz - 0.02), (gx, 0.02, gz + 0.02), CHROME)
    m.box((-0.04, -0.06, -0.02), (0.04, 0.02, 0.06), BLACK)  # the clamp on the fork
    for side in (-1, 1):
        m.box((side * gx - 0.06, -0.03, gz - 0.03), (side * gx + 0.06, 0.03, gz + 0.03), BLACK)
    # The clocks in front of the rider.
    m.box((-0.09, 0.02, 0.0), (0.09, 0.1, 0.06), BLACK, faces={"-z": hex_colour("#2e3a44")})
    return m


def torso():
    m = Model()
    length = BONES["torso"]["length"]
    m.box((-0.19, 0.0, -0.12), (0.19, length, 0.12), JACKET, faces={"+z": JACKET_DARK})
    m.box((-0.16, -0.06, -0.13), (0.16, 0.06, 0.13), TROUSERS)  # the belt line over the hips
    return m


def head():
    m = Model()
    m.box((-0.06, 0.0, -0.06), (0.06, 0.08, 0.06), TROUSERS)  # neck
    m.cylinder_y(0.06, 0.3, 0.15, 0.12, 12, HELMET, centre=(0.0, 0.0), bottom=True)
    m.box((-0.11, 0.14, 0.1), (0.11, 0.22, 0.145), VISOR)
    return m


def boot():
    m = Model()
    m.box((-0.055, -0.08, -0.06), (0.055, 0.04, BONES["foot"]["length"] - 0.06), BOOT)
    return m


def hips():
    m = Model()
    m.box((-0.17, -0.08, -0.14), (0.17, 0.08, 0.12), TROUSERS)
    return m


def write_models():
    parts = {
        "Body": body(), "Wheel": wheel(), "Handlebars": handlebars(), "Hips": hips(), "Torso": torso(),
        "Head": head(), "UpperArm": limb(0.11, 0.11, BONES["upper_arm"]["length"], JACKET),
        "LowerArm": limb(0.09, 0.09, BONES["lower_arm"]["length"], JACKET, end=GLOVE),
        "Hand": limb(0.09, 0.05, BONES["hand"]["length"], GLOVE),
        "UpperLeg": limb(0.15, 0.15, BONES["upper_leg"]["length"], TROUSERS),
        "LowerLeg": limb(0.12, 0.12, BONES["lower_leg"]["length"], TROUSERS, end=BOOT),
        "Boot": boot(),
    }
    for name, model in parts.items():
        model.write_obj(MODELS / f"{name}.obj", f"The motorbike's {name}: written by tools/make_motorbike.py")


def model(name):
    return f"models/motorbike/{name}.obj"


def mesh(name, part, position=(0, 0, 0), scale=None, rotation=None, material=MATERIAL):
    entry = {"name": name, "layer": "Vehicle", "position": [r(p) for p in position],
             "components": [{"type": "MeshFilter", "mesh": model(part)},
                            {"type": "MeshRenderer", "materials": [material]}]}
    if scale:
        entry["scale"] = [r(s) for s in scale]
    if rotation:
        entry["rotation"] = rotation
    return entry


def rider():
    at = "Chassis/Rider/"  # paths in a template start at its root
    parts, rig = figure(BONES, "Vehicle", mesh, at, "Boot")
    return {
        "name": "Rider", "layer": "Vehicle", "position": SEAT_POSITION,
        "components": [
            rig,
            {"type": "IKRacer", "seatPosition": SEAT_POSITION,
             "leftHandTarget": "Chassis/Handlebars/Grip L", "rightHandTarget": "Chassis/Handlebars/Grip R",
             "leftFootTarget": "Chassis/Peg L", "rightFootTarget": "Chassis/Peg R", "driverLookTarget": "Chassis/Look"},
            {"type": "IKBoneViewer", "rootNode": "Chassis/Rider"},
        ],
        "children": parts,
    }


def camera_positions():
    """The player camera's views from the bike, in the order the switch steps through them: the
    rider's eyes (the head turns), close behind the rider, and low over the front wheel. On the
    body, not the chassis, so they stay level through a lean."""
    def placement(name, mode, position, rotation):
        return {"name": name, "layer": "Vehicle", "position": position, "rotation": rotation,
                "components": [{"type": "ChildCameraPosition", "mode": mode}]}
    return {"name": "Camera Positions", "layer": "Vehicle", "children": [
        placement("Rider", "FirstPerson", [0, 1.62, 0.12], [6, 0, 0]),
        placement("Close Behind", "Fixed", [0, 2.3, -5.2], [12, 0, 0]),
        placement("Front Wheel", "Fixed", [0.25, 0.55, 1.0], [2, 0, 0]),
    ]}


def motorbike(player):
    mount_y = RADIUS + TRAVEL * 0.5
    wheel_colliders = []
    for tag, z in (("Front", FRONT_Z), ("Rear", REAR_Z)):
        wheel_colliders.append({
            "name": tag, "layer": "Vehicle", "position": [0, r(mount_y), r(z)],
            "components": [
                {"type": "WheelCollider", "radius": RADIUS, "suspensionDistance": TRAVEL,
                 "suspensionSpring": {"spring": 60000, "damper": 4500, "targetPosition": 0.5}, "mass": 150},
                {"type": "AudioSource", "clip": "sounds/vehicles/skid.wav", "loop": True, "volume": 0,
                 "spatialBlend": 1, "minDistance": 3, "playOnAwake": False},
                {"type": "Wheels"},
            ]})
    wheel_scale = [0.14, RADIUS, RADIUS]
    grips = [{"name": f"Grip {word}", "layer": "Vehicle", "position": [r(side * GRIP[0]), GRIP[1], GRIP[2]],
              "rotation": [-20, 0, side * 10]} for side, word in ((-1, "L"), (1, "R"))]
    pegs = [{"name": f"Peg {word}", "layer": "Vehicle", "position": [r(side * PEG[0]), PEG[1], PEG[2]]}
            for side, word in ((-1, "L"), (1, "R"))]
    chassis = {
        "name": "Chassis", "layer": "Vehicle",
        "children": [
            mesh("Body", "Body"),
            mesh("Front Wheel", "Wheel", (0, RADIUS, FRONT_Z), wheel_scale),
            mesh("Rear Wheel", "Wheel", (0, RADIUS, REAR_Z), wheel_scale),
            {"name": "Handlebars", "layer": "Vehicle", "position": HANDLEBAR_PIVOT,
             "children": [mesh("Bar", "Handlebars")] + grips},
            *pegs,
            {"name": "Look", "layer": "Vehicle", "position": [0, 1.5, 4]},
            rider(),
            {"name": "BrakeLights", "layer": "Vehicle", "active": False, "children": [
                {"name": "Lamp", "layer": "Vehicle", "position": [0, 0.825, -0.895], "scale": [0.13, 0.045, 0.02],
                 "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                {"type": "MeshRenderer", "materials": [BRAKE_LIGHT]}]}]},
        ],
    }
    controller = {
        "type": "Motorbike_Controller", "_speedUnit": "MPH",
        "frontWheelTransform": "Chassis/Front Wheel", "rearWheelTransform": "Chassis/Rear Wheel",
        "frontWheelCollider": "WheelColliders/Front", "rearWheelCollider": "WheelColliders/Rear",
        "centerOfMass": [0, 0.45, 0], "chassis": "Chassis", "handlebars": "Chassis/Handlebars",
        "brakelightGroup": "Chassis/BrakeLights", "nitroGroup": "Nitro",
        "engineAudioSource": ".", "nitroAudioSource": "NitroSound",
        "engineSound": "sounds/vehicles/bike_engine.wav", "nitroSound": "sounds/vehicles/nitro.wav",
        "crashSounds": ["sounds/vehicles/crash1.wav", "sounds/vehicles/crash2.wav", "sounds/vehicles/crash3.wav"],
        "enableNitro": True, "enableSlipstream": True,
        "slipstreamRayHeight": 0.9, "slipstreamRayLength": 20, "slipstreamStrength": 2.5,
    }
    controller.update(TUNING)
    # The sensor rays start at the middle of the hull, where they meet buses and barriers.
    ai = {"type": "OpponentControl", "sensorHeight": 0.8}
    if player:
        ai["enabled"] = False
    return {
        "name": NAME, "tag": "Player" if player else "Untagged", "layer": "Vehicle",
        "components": [
            {"type": "Rigidbody", "mass": MASS},
            # Narrow and short of the road: the wheels carry the bike.
            {"type": "BoxCollider", "center": [0, 0.85, -0.05], "size": [0.6, 0.9, 1.9]},
            {"type": "AudioSource", "clip": "sounds/vehicles/bike_engine.wav", "loop": True, "spatialBlend": 1,
             "minDistance": 3, "playOnAwake": False},
            controller,
            {"type": "Statistics", "racerDetails": {"racerName": "Player" if player else "", "vehicleName": SHOWN}},
            {"type": "ProgressTracker"},
        ] + ([{"type": "PlayerControl", "inputType": "Desktop"}, {"type": "WaypointArrow"}, ai] if player else [ai]),
        "children": [
            {"name": "WheelColliders", "layer": "Vehicle", "children": wheel_colliders},
            chassis,
            {"name": "Nitro", "layer": "Vehicle", "position": [0.2, 0.34, -0.72], "children": [
                {"name": "Flame", "layer": "Vehicle", "rotation": [0, 180, 0], "components": [
                    {"type": "ParticleEmitter", "emitting": False, "lifetime": 0.2, "startSpeed": 5, "startSize": 0.2,
                     "startColor": "#59a8ff", "spreadAngle": 8, "maxParticles": 40}]}]},
            {"name": "NitroSound", "layer": "Vehicle", "position": [0, 0.4, -0.8], "components": [
                {"type": "AudioSource", "clip": "sounds/vehicles/nitro.wav", "loop": True, "volume": 0,
                 "spatialBlend": 1, "minDistance": 3, "playOnAwake": False}]},
            camera_positions(),
        ],
    }


def main():
    write_models()
    for folder, player in (("PlayerVehicles", True), ("Opponents", False)):
        out = ASSETS / "resources" / folder
        out.mkdir(parents=True, exist_ok=True)
        (out / f"{NAME}.json").write_text(json.dumps(motorbike(player), indent=2) + "\n")


if __name__ == "__main__":
    main()
