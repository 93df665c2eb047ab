"""A figure of jointed parts for the rider component to pose: hips, a torso carrying the head and
both arms (upper arm, forearm, hand), and both legs (thigh, shin, foot), each bone an object of
its own with its model hanging from its joint down its own -y. The motorbike's rider and the
buses' drivers are built with it from their own joints and models.

`bones` gives each joint in the frame of the bone above: {"at": position, "rot": degrees
(optional, positive x pitching the bone's forward down), "length": metres}, for "torso",
"head", "upper_arm", "lower_arm", "hand", "upper_leg", "lower_leg" and "foot"; the arm and leg
joints are given for the right side and mirrored for the left.
"""

from meshkit import Model


def r(v):
    return round(v, 3)


def limb(width, depth, length, colour, end=None):
    """A bone's model: a box from its joint down -y, with an end cap colour."""
    m = Model()
    w, d = width / 2, depth / 2
    m.box((-w, -length, -d), (w, 0, d), colour, faces={"-y": end or colour})
    return m


def bone(name, joint, layer, mesh, children=(), part=None):
    """A bone's object at its joint, with the model `part` (made by `mesh(name, part)`)."""
    entry = {"name": name, "layer": layer, "position": [r(p) for p in joint["at"]]}
    if joint.get("rot"):
        entry["rotation"] = joint["rot"]
    kids = ([mesh(name + " Mesh", part)] if part else []) + list(children)
    if kids:
        entry["children"] = kids
    return entry


def mirrored(joint, side):
    at = list(joint["at"])
    at[0] *= side
    return dict(joint, at=at)


def figure(bones, layer, mesh, at, foot_part):
    """The figure's parts below its root object (the hips' model first, then the torso and the
    legs) and its HumanoidRig component; `at` is the root object's path in the template, with a
    trailing slash. Models: "Hips", "Torso", "Head", "UpperArm", "LowerArm", "Hand",
    "UpperLeg", "LowerLeg" and `foot_part`."""
    arms, legs = [], []
    for side, word in ((-1, "Left"), (1, "Right")):
        hand = bone(f"{word} Hand", bones["hand"], layer, mesh, part="Hand")
        lower = bone(f"{word} Lower Arm", bones["lower_arm"], layer, mesh, [hand], part="LowerArm")
        arms.append(bone(f"{word} Upper Arm", mirrored(bones["upper_arm"], side), layer, mesh, [lower],
                         part="UpperArm"))
        foot = bone(f"{word} Foot", bones["foot"], layer, mesh, part=foot_part)
        # The foot's model points forward from the ankle; the shin's frame points it down.
        foot["rotation"] = [-(bones["upper_leg"]["rot"][0] + bones["lower_leg"]["rot"][0]), 0, 0]
        shin = bone(f"{word} Lower Leg", bones["lower_leg"], layer, mesh, [foot], part="LowerLeg")
        legs.append(bone(f"{word} Upper Leg", mirrored(bones["upper_leg"], side), layer, mesh, [shin],
                         part="UpperLeg"))
    head_bone = bone("Head", bones["head"], layer, mesh, part="Head")
    torso_bone = bone("Torso", bones["torso"], layer, mesh, [head_bone] + arms, part="Torso")
    rig = {"type": "HumanoidRig", "head": at + "Torso/Head"}
    for word in ("Left", "Right"):
        lower = word.lower()
        rig[f"{lower}UpperArm"] = at + f"Torso/{word} Upper Arm"
        rig[f"{lower}LowerArm"] = at + f"Torso/{word} Upper Arm/{word} Lower Arm"
        rig[f"{lower}Hand"] = at + f"Torso/{word} Upper Arm/{word} Lower Arm/{word} Hand"
        rig[f"{lower}UpperLeg"] = at + f"{word} Upper Leg"
        rig[f"{lower}LowerLeg"] = at + f"{word} Upper Leg/{word} Lower Leg"
        rig[f"{lower}Foot"] = at + f"{word} Upper Leg/{word} Lower Leg/{word} Foot"
    return [mesh("Hips Mesh", "Hips"), torso_bone] + legs, rig
