#!/usr/bin/env python3
"""Writes assets/scenes/ModesLevelsSelection.json: the mode and level screen.

Three layers of one canvas, all at the 1280x720 reference (menu_style.py):
- the mode page (ModesSelection): the seven race modes as cards in two rows, each with its own
  colour, name and a line on how it is won; a picked card lights its gold frame and shows NEXT;
- the race settings panel over it: laps, opponents and their difficulty, each a value between
  big minus and plus buttons; NEXT stores them and opens the level page;
- the level page (LevelSelection): one list per mode, its 12 levels as a grid of 6 x 2 big
  tiles; locked ones dimmed with LOCKED over them, the furthest open one framed in gold; a
  picked level frames itself and shows RACE, which starts "GamePlay 1".

Coins show top right on every page. Run from anywhere: python3 tools/frontend/make_modes_levels_scene.py
"""

import json
from pathlib import Path

import menu_style as ms

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "scenes" / "ModesLevelsSelection.json"

CANVAS = "Menu Canvas"
MODE_PAGE = f"{CANVAS}/Mode Page"
LAPS = f"{CANVAS}/Laps Panel"
LEVEL_PAGE = f"{CANVAS}/Level Page"
LOADING = f"{CANVAS}/Loading"
RACE_LOADING = f"{CANVAS}/Race Loading"

# Mode number order: the text the card passes to SelecMode (stored as "RaceType"), its colour and
# how it is won.
MODES = [
    ("Circuit", "#2f6fd6", "Race the pack over the laps.\nFirst past the flag wins."),
    ("Lap Knockout", "#8e44ad", "The last bus at the end\nof each lap is out."),
    ("Time Trial", "#16a085", "Just you and the clock:\nset the fastest lap."),
    ("Speed Trap", "#d35400", "Fly through the speed traps.\nThe top speeds win."),
    ("Checkpoints", "#27ae60", "Reach every checkpoint\nbefore the time runs out."),
    ("Elimination", "#c0392b", "Each time the clock runs out\nthe last bus is gone."),
    ("Drift", "#b7950b", "Slide through the bends\nto score drift points."),
]
LEVELS = 12
COLUMNS = 6

# Two rows of cards (their gold frames too) fit a wide phone's shorter canvas between the top and
# bottom bands, as the level tiles below do.
CARD_W, CARD_H = 288, 150
CARD_GAP = 20
# A wide phone's canvas is some 650 units tall: two rows of tiles fit between the top band (back,
# title, coins) and the bottom one (hint, RACE) with a gap to each, and stay well over TOUCH.
LEVEL_TILE = 148
LEVEL_GAP = 20


def coins(page):
    """The coin counter, top right; its amount is the text the page's component writes."""
    return ms.coin_display("Coins", ms.top_right(ms.MARGIN, ms.MARGIN, 330, ms.TOUCH))


def gold_frame(name="Marker", thickness=8):
    """The selection marker: a gold frame round its parent, hidden until picked."""
    def bar(bar_name, anchor_min, anchor_max, size):
        return ms.image(bar_name, ms.rect(anchor_min, [0.5, 0.5], [0, 0], size, anchor_max=anchor_max), ms.GOLD)
    return {"name": name, "active": False, "components": [ms.full(-thickness / 2)], "children": [
        bar("Top", [0, 1], [1, 1], [0, thickness]),
        bar("Bottom", [0, 0], [1, 0], [0, thickness]),
        bar("Left", [0, 0], [0, 1], [thickness, 0]),
        bar("Right", [1, 0], [1, 1], [thickness, 0]),
    ]}


# ---- the mode page --------------------------------------------------------------------------------


def mode_card(number, text, colour, blurb):
    """Child 0 the name, child 1 the marker (as ModesSelection expects), then the blurb."""
    row, column = divmod(number, 4)
    in_row = 4 if row == 0 else len(MODES) - 4
    x = (column - (in_row - 1) / 2) * (CARD_W + ms.GAP)
    y = (CARD_H + CARD_GAP) / 2 if row == 0 else -(CARD_H + CARD_GAP) / 2
    return ms.picture_button(
        text, ms.centre(x, y, CARD_W, CARD_H), ms.call(MODE_PAGE, "ModesSelection", "SelecMode", text), colour,
        children=[
            ms.label("Name", ms.top_centre(12, CARD_W - 20, 48), text.upper(), 32),
            gold_frame(),
            ms.label("Blurb", ms.bottom_centre(12, CARD_W - 24, 70), blurb, 21, "#eef2fa", bold=False),
        ])


def mode_page():
    cards = {"name": "Modes", "components": [ms.centre(0, 0, 4 * CARD_W + 3 * ms.GAP, 2 * CARD_H + CARD_GAP)],
             "children": [mode_card(k, text, colour, blurb) for k, (text, colour, blurb) in enumerate(MODES)]}
    selection = {
        "type": "ModesSelection",
        "Coins": f"{MODE_PAGE}/Coins/Amount",
        "NextButton_onModes": f"{MODE_PAGE}/Next Button",
        "Selectlapspanel": LAPS,
        "LevelsPanel": LEVEL_PAGE,
        "Modes": [f"{MODE_PAGE}/Modes/{text}" for text, _, _ in MODES],
        "LapDropdown": f"{LAPS}/Panel/Laps/Value",
        "AIRacersDropdown": f"{LAPS}/Panel/Opponents/Value",
        "RacetypeDropdown": f"{LAPS}/Panel/Difficulty/Value",
        "loading": LOADING,
    }
    return ms.page("Mode Page", extra=[selection], children=[
        ms.back_button("Back Button", ms.call(MODE_PAGE, "ModesSelection", "backbtnonModes")),
        ms.title("Title", "CHOOSE A MODE", width=560),
        coins(MODE_PAGE),
        cards,
        ms.label("Hint", ms.bottom_left(ms.MARGIN + 12, ms.MARGIN, 620, ms.TOUCH), "Tap a mode, then NEXT.",
                 ms.SMALL, ms.TEXT_DIM, align="MiddleLeft", bold=False),
        ms.big_button("Next Button", ms.bottom_right(ms.MARGIN, ms.MARGIN, 300, ms.TOUCH), "NEXT \u2192",
                      ms.call(LAPS, "SceneObject", "SetActive", True), ms.GO, active=False),
    ])


# ---- the race settings panel ---------------------------------------------------------------------------


def stepper(name, y, caption, options, value):
    """A caption, then minus, the value (a drop-down the buttons step) and plus."""
    path = f"{LAPS}/Panel/{name}/Value"
    value_box = {"name": "Value", "components": [
        ms.left_centre(420, 0, 220, ms.TOUCH),
        {"type": "Image", "color": ms.CARD, "sprite": ms.ROUNDED, "imageType": "Sliced", "border": ms.ROUNDED_BORDER},
        # The buttons beside it choose; the box itself only shows the choice.
        {"type": "Dropdown", "interactable": False, "disabledColor": [1, 1, 1, 1], "captionText": f"{path}/Caption",
         "options": options, "value": value}],
        "children": [ms.label("Caption", ms.full(), "", ms.HEADING, ms.GOLD)]}
    return {"name": name, "components": [ms.top_left(40, y, 820, ms.TOUCH)], "children": [
        ms.label("Caption", ms.left_centre(0, 0, 280, ms.TOUCH), caption, ms.BODY, align="MiddleLeft"),
        ms.round_button("Minus", ms.left_centre(290, 0, ms.TOUCH, ms.TOUCH), "\u2013",
                        ms.call(path, "Dropdown", "Previous"), ms.NEUTRAL, size=60),
        value_box,
        ms.round_button("Plus", ms.left_centre(660, 0, ms.TOUCH, ms.TOUCH), "+",
                        ms.call(path, "Dropdown", "Next"), ms.NEUTRAL, size=60),
    ]}


def laps_panel():
    panel = ms.panel("Panel", ms.centre(0, 0, 900, 600), children=[
        ms.label("Title", ms.top_centre(20, 800, 64), "RACE SETTINGS", ms.HEADING, ms.GOLD),
        stepper("Laps", 100, "LAPS", [str(n) for n in range(1, 6)], 2),
        stepper("Opponents", 224, "OPPONENTS", [str(n) for n in range(1, 8)], 4),
        stepper("Difficulty", 348, "DIFFICULTY", ["Custom", "Easy", "Medium", "Hard"], 2),
        ms.big_button("Close Button", ms.bottom_left(40, 20, 260, ms.TOUCH), "\u2190 BACK",
                      ms.call(LAPS, "SceneObject", "SetActive", False), ms.NEUTRAL, size=34),
        ms.big_button("Next Button", ms.bottom_right(40, 20, 300, ms.TOUCH), "NEXT \u2192",
                      ms.call(MODE_PAGE, "ModesSelection", "Next_on_LapsPanel"), ms.GO),
    ])
    return ms.modal("Laps Panel", [panel])


# ---- the level page -----------------------------------------------------------------------------------


def level_tile(mode, index):
    """Child 0 the number, child 1 the lock overlay, child 2 the marker (as LevelSelection
    expects). Locked as the scene has it; the level page opens the first ones."""
    row, column = divmod(index, COLUMNS)
    x = (column - (COLUMNS - 1) / 2) * (LEVEL_TILE + LEVEL_GAP)
    y = (LEVEL_TILE + LEVEL_GAP) / 2 if row == 0 else -(LEVEL_TILE + LEVEL_GAP) / 2
    lock = ms.image("Lock", ms.full(), [0.02, 0.03, 0.07, 0.72], ms.ROUNDED, sliced=True, children=[
        # Low in the tile, clear of the foot of the number above it.
        ms.label("Label", ms.bottom_centre(6, LEVEL_TILE - 16, 30), "LOCKED", ms.SMALL, ms.LOCKED)])
    tile = ms.picture_button(
        f"Level {index + 1}", ms.centre(x, y, LEVEL_TILE, LEVEL_TILE),
        ms.call(LEVEL_PAGE, "LevelSelection", "SelectLevel", index), MODES[mode][1],
        children=[ms.label("Number", ms.full(), str(index + 1), 72), lock, gold_frame()])
    # Locked until the page opens it.
    tile["components"][2]["interactable"] = False
    tile["components"][2]["disabledColor"] = [0.55, 0.55, 0.6, 1]
    return tile


def level_list(mode):
    text = MODES[mode][0]
    grid_w = COLUMNS * LEVEL_TILE + (COLUMNS - 1) * LEVEL_GAP
    grid_h = 2 * LEVEL_TILE + LEVEL_GAP
    return {"name": text, "active": False, "components": [ms.full()], "children": [
        # Narrow enough to clear the back button and the coins on either side.
        ms.title("Title", text.upper(), width=560),
        # Midway between the top and bottom bands, which are the same height.
        {"name": "Levels", "components": [ms.centre(0, 0, grid_w, grid_h)],
         "children": [level_tile(mode, k) for k in range(LEVELS)]},
    ]}


def level_page():
    names = [text for text, _, _ in MODES]
    selection = {
        "type": "LevelSelection",
        "Coins": f"{LEVEL_PAGE}/Coins/Amount",
        "ModePanel": MODE_PAGE,
        "LevelsScrollviews": [f"{LEVEL_PAGE}/{text}" for text in names],
        "NextButton_On_Levels": f"{LEVEL_PAGE}/Race Button",
        "LoadingPanel": LOADING,
    }
    for mode, text in enumerate(names):
        field = "Levels" if mode == 0 else f"Levels{mode}"
        selection[field] = [f"{LEVEL_PAGE}/{text}/Levels/Level {k + 1}" for k in range(LEVELS)]
    return ms.page("Level Page", active=False, extra=[selection], children=[
        *[level_list(mode) for mode in range(len(MODES))],
        ms.back_button("Back Button", ms.call(LEVEL_PAGE, "LevelSelection", "BackFromLevels")),
        coins(LEVEL_PAGE),
        ms.label("Hint", ms.bottom_left(ms.MARGIN + 12, ms.MARGIN, 620, ms.TOUCH),
                 "Tap an open level, then RACE. A win opens the next.", ms.SMALL, ms.TEXT_DIM, align="MiddleLeft", bold=False),
        # The race takes a moment to load: its card goes up first and stays while it does.
        ms.big_button("Race Button", ms.bottom_right(ms.MARGIN, ms.MARGIN, 300, ms.TOUCH), "RACE \u2192",
                      [ms.call(RACE_LOADING, "SceneObject", "SetActive", True),
                       ms.call(LEVEL_PAGE, "LevelSelection", "NextOnLevels")], ms.GO, active=False),
    ])


def scene():
    return {"objects": [
        {"name": "Camera", "components": [
            {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.10, 0.16, 0.30, 1]}]},
        ms.event_system(),
        ms.canvas(CANVAS, [
            mode_page(),
            level_page(),
            laps_panel(),
            # The brief veil of a page change, which keeps a second tap off the page under it.
            ms.image("Loading", ms.full(), [0.01, 0.02, 0.05, 0.45], touchable=True, active=False,
                     extra=[{"type": "LoadingOverlay", "seconds": 0.25}]),
            ms.modal("Race Loading", [ms.label("Label", ms.centre(0, 0, 800, 90), "LOADING\u2026", ms.HEADING,
                                               ms.TEXT)], veil=[0.01, 0.02, 0.05, 0.85],
                     # Gone with the page once the race is up; should the race fail to load, the
                     # page comes back.
                     extra=[{"type": "LoadingOverlay", "seconds": 3}]),
        ]),
    ]}


def main():
    OUT.write_text(json.dumps(scene(), indent=1) + "\n")
    print(f"wrote {OUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
