#!/usr/bin/env python3
"""Writes the racer label and pointer templates under assets/resources/HUD/:

- RacerName: the floating label over an opponent, its rank over its name over its distance;
- PlayerPointer and OpponentPointer: a marker over each racer that dips toward the racer and
  turns with its heading, green for the player and red for the others.

The sizes and colours live in racer_labels.py beside the race scene's fields.

Run from anywhere: python3 tools/hud/make_racer_labels.py
"""

import json
from pathlib import Path

from racer_labels import (LABEL_HEIGHT, OPPONENT_COLOUR, PLAYER_COLOUR, PLAYER_POINTER_GRID_CLEARANCE, PLAYER_POINTER_HEIGHT,
                          POINTER_HEIGHT, arrow_mesh, map_marker, marker)

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "resources" / "HUD"

# Line heights in metres: 1.4 m is about 17 px at 52 m on a 720 px screen.
RANK_LINE = 1.6
NAME_LINE = 1.4
DISTANCE_LINE = 1.1
LINE_GAP = 0.15


def text(name, y, line_height, colour, anchor, bold):
    return {"name": name, "position": [0, y, 0], "components": [
        {"type": "TextMesh", "color": colour, "lineHeight": line_height, "anchor": anchor, "bold": bold,
         "outline": True, "effectColor": [0, 0, 0, 0.85]}]}


# The label itself sits at bus height, where the distance to the player is measured from, so
# the distance reads bus to bus; its texts stand high above it, over the pointer.
LABEL_OFFSET = [0, 1.5, 0.5]


def racer_name():
    # Rank and distance hang off the name's line by their anchors, so the lines never overlap
    # whatever their font's height.
    name_y = LABEL_HEIGHT - LABEL_OFFSET[1]
    half = NAME_LINE / 2 + LINE_GAP
    return {"name": "RacerName", "components": [{
        "type": "RacerName", "displayMode": "OnlyRankAhead", "racerPosition": "Position", "racerName": "Name",
        "racerDistance": "Distance", "positionOffset": LABEL_OFFSET, "visibleDistance": 30}],
        "children": [
            text("Position", round(name_y + half, 3), RANK_LINE, "#ffd23f", "LowerCenter", True),
            text("Name", round(name_y, 3), NAME_LINE, "#ffffff", "MiddleCenter", True),
            text("Distance", round(name_y - half, 3), DISTANCE_LINE, "#d8e6f0", "UpperCenter", False),
        ]}


# Opponents' pointers ride low, so the ones of the buses alongside come close to the chase
# camera: smaller than the player's, they mark the pack without hiding it.
OPPONENT_POINTER_SCALE = 0.6


def pointer(name, colour, height, scale, grid_clearance=0.0):
    mesh = arrow_mesh(length=1.8, head_width=1.7, shaft_width=0.7, thickness=0.4, head_share=0.55)
    # Dipped nose down: from behind it reads as a marker pointing at the bus, from above as
    # the bus's heading.
    component = {"type": "RacerPointer", "height": height}
    if grid_clearance:
        component["gridClearance"] = grid_clearance
    return {"name": name, "components": [component],
            "children": [marker("Marker", colour, mesh, [70, 0, 0], scale), map_marker(colour)]}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, entry in [("RacerName", racer_name()), ("PlayerPointer", pointer("PlayerPointer", PLAYER_COLOUR, PLAYER_POINTER_HEIGHT, 1.0,
                                                                         PLAYER_POINTER_GRID_CLEARANCE)),
                        ("OpponentPointer", pointer("OpponentPointer", OPPONENT_COLOUR, POINTER_HEIGHT, OPPONENT_POINTER_SCALE))]:
        path = OUT / f"{name}.json"
        path.write_text(json.dumps(entry, indent=1) + "\n")
        print(f"wrote {path.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
