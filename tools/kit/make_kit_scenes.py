#!/usr/bin/env python3
"""Writes the kit menu and its tracks:

- assets/scenes/KitMenu.json: the kit's single-screen menu (MenuManager) over the showroom: the
  main page, the vehicle page with the bus on its turntable and its stats bars, the track page
  with its race settings and best lap, the paint shop, the settings page, the purchase prompt
  and the loading page;
- assets/scenes/Kit <Layout>.json: one race scene per track layout of the race scene, each
  racing on that layout whatever the race type, so each keeps its own best lap (the race
  scene's generator writes these too);
- assets/textures/ui/kit/<Layout>.png: the track maps the track page shows.

The vehicles' stats bars come from the measured handling table in docs/tuning.md; rerun this
after the buses change. Every canvas is laid out with menu_style at the 1280x720 reference and
holds together on a 19.5:9 phone (a canvas some 1410 x 652 units).

Run from anywhere: python3 tools/kit/make_kit_scenes.py
"""

import json
import math
import re
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "frontend"))
sys.path.insert(0, str(ROOT / "tools" / "tracks"))
import make_gameplay_scene as race_scene  # noqa: E402
import menu_style as ms  # noqa: E402
from layouts import LAYOUTS, lap, length  # noqa: E402
from menu_style import (GAP, MARGIN, TOUCH, big_button, bottom_left, bottom_right, call, centre, full,  # noqa: E402
                        image, label, left_centre, panel, rect, right_centre, round_button, top_left, top_right)
from showroom import bus_table, display_bus, environment, look_at, turntable  # noqa: E402

SCENES = ROOT / "assets" / "scenes"
MAPS = ROOT / "assets" / "textures" / "ui" / "kit"
MENU_SCENE = "KitMenu"

CANVAS = "Kit Canvas"
MAIN = f"{CANVAS}/Main Page"
VEHICLES = f"{CANVAS}/Vehicle Page"
TRACKS = f"{CANVAS}/Track Page"
PAINT = f"{CANVAS}/Paint Page"
SETTINGS = f"{CANVAS}/Settings Page"
LOADING = f"{CANVAS}/Loading Page"
PROMPT = f"{CANVAS}/Prompt"
STATS = f"{CANVAS}/Stats"
SHOWCASE = "Turntable/Showcase"

# The line-up: template name, price in kit currency (the City Bus is everyone's from the start).
VEHICLE_LINE_UP = [("CityBus", 0), ("SchoolBus", 12000), ("Minibus", 24000), ("DoubleDecker", 36000),
                   ("Coach", 48000)]

# The tracks: layout of the race scene, price, and the race the track page offers first.
TRACK_LINE_UP = [
    ("Speedway", 0, "Circuit", "Easy", 3, 3),
    ("Harbour", 15000, "LapKnockout", "Medium", 3, 4),
    ("Airfield", 30000, "SpeedTrap", "Medium", 2, 4),
    ("Canyon", 45000, "Drift", "Hard", 2, 3),
]

COLOR_PRICE = 2500
RIM_PRICE = 4000

GOLD_BUTTON = "#d48a00"


def race_scene_name(layout):
    return f"Kit {layout}"


# ---- the stats bars, from the measured handling ----------------------------------------------------


def measured_handling():
    """The measured table of docs/tuning.md as {shown name: {column: number}}."""
    text = (ROOT / "docs" / "tuning.md").read_text()
    table = text.split("<!-- measured: begin -->", 1)[1].split("<!-- measured: end -->", 1)[0]
    rows = [line.strip().strip("|").split("|") for line in table.strip().splitlines() if line.startswith("|")]
    header = [h.strip() for h in rows[0]]
    out = {}
    for row in rows[2:]:
        cells = [c.strip() for c in row]
        numbers = {}
        for column, cell in zip(header[1:], cells[1:]):
            found = re.findall(r"[-+]?\d+(?:\.\d+)?", cell)
            numbers[column] = [float(f) for f in found]
        out[cells[0]] = numbers
    return out


def stats_of_fleet():
    """Each bus's speed, acceleration, handling and braking as 0..1: the best of the fleet fills
    its bar, the weakest shows a quarter, so the differences are plain to see."""
    measured = measured_handling()
    figures = {}
    for name, _ in VEHICLE_LINE_UP:
        row = measured[bus_table(name)["shown"]]
        figures[name] = {
            "speed": row["top speed"][0],                      # mph, more is better
            "acceleration": -row["0-50 mph"][0],               # seconds, less is better
            "handling": row["full lock at 30 mph"][1],         # g at full lock, more is better
            "braking": -row["braking distance"][0],            # metres, less is better
        }
    stats = {name: {} for name in figures}
    for key in ("speed", "acceleration", "handling", "braking"):
        values = [f[key] for f in figures.values()]
        low, high = min(values), max(values)
        for name, f in figures.items():
            share = (f[key] - low) / (high - low) if high > low else 1.0
            stats[name][key] = round(0.25 + 0.75 * share, 3)
    return stats


# ---- paint, from the buses ---------------------------------------------------------------------------


def vehicle_look(name):
    """The bus template's VehicleLook entry (tools/make_buses.py puts one on every bus)."""
    template = json.loads((ROOT / "assets" / "resources" / "PlayerVehicles" / f"{name}.json").read_text())
    return next(c for c in template.get("components", []) if c["type"] == "VehicleLook")


def paint_lists():
    """(colour names and swatches, rim names) the buses offer, in index order: every bus has the
    same paints and rims after its own factory colour."""
    look = vehicle_look(VEHICLE_LINE_UP[0][0])
    for name, _ in VEHICLE_LINE_UP[1:]:
        other = vehicle_look(name)
        assert [c["color"] for c in other["bodyColors"][1:]] == [c["color"] for c in look["bodyColors"][1:]], name
        assert [r["name"] for r in other["rims"]] == [r["name"] for r in look["rims"]], name
    colors = [(c.get("name", f"Colour {k}"), c.get("color", "#ffffff")) for k, c in enumerate(look["bodyColors"])]
    rims = [r.get("name", f"Rim {k}") for k, r in enumerate(look["rims"])]
    return colors, rims


def menu_bus(name, active):
    """A bus on the turntable: its looks, its paint (VehicleLook) and a box the drag ray finds."""
    bus = display_bus(name, active=active)
    # The template's references lead from its root; here that root sits on the turntable.
    look = json.loads(json.dumps(vehicle_look(name)))
    for field in ("paintParts", "rimParts", "wheelParts"):
        look[field] = [f"{SHOWCASE}/{name}/{path}" for path in look.get(field, [])]
    if look.get("bodyPart"):
        look["bodyPart"] = f"{SHOWCASE}/{name}/{look['bodyPart']}"
    bus.setdefault("components", []).append(look)
    design = bus_table(name)
    bus.setdefault("components", []).append({
        "type": "BoxCollider", "center": [0, design["height"] / 2, 0],
        "size": [design["width"], design["height"], design["length"]]})
    return bus


# ---- track maps ---------------------------------------------------------------------------------------


def write_png(path, width, height, rgba):
    rows = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                     + chunk(b"IEND", b""))


MAP_W, MAP_H = 480, 300


def track_map(layout):
    """A top view of the lap: the road in light grey with a dark kerb, the start in red."""
    pixels = bytearray(MAP_W * MAP_H * 4)
    points = lap(LAYOUTS[layout])
    xs, zs = [p[0] for p in points], [p[1] for p in points]
    scale = min((MAP_W - 60) / (max(xs) - min(xs)), (MAP_H - 60) / (max(zs) - min(zs)))
    ox = (MAP_W - (max(xs) - min(xs)) * scale) / 2
    oy = (MAP_H - (max(zs) - min(zs)) * scale) / 2

    def to_map(x, z):
        return ox + (x - min(xs)) * scale, MAP_H - (oy + (z - min(zs)) * scale)

    def disc(cx, cy, radius, colour):
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                if 0 <= x < MAP_W and 0 <= y < MAP_H and (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                    i = (y * MAP_W + x) * 4
                    pixels[i:i + 4] = bytes(colour)

    marks = [to_map(*p) for p in points[::2]]
    for radius, colour in ((9, (20, 26, 44, 255)), (6, (226, 232, 244, 255))):
        for x, y in marks:
            disc(x, y, radius, colour)
    sx, sy = to_map(*points[0])
    disc(sx, sy, 11, (255, 255, 255, 255))
    disc(sx, sy, 8, (226, 40, 40, 255))
    MAPS.mkdir(parents=True, exist_ok=True)
    write_png(MAPS / f"{layout}.png", MAP_W, MAP_H, pixels)
    return f"textures/ui/kit/{layout}.png"


# ---- the race scenes ----------------------------------------------------------------------------------


def _components(entry):
    yield from entry.get("components", [])
    for child in entry.get("children", []):
        yield from _components(child)


def kit_race_scene(layout, base):
    """The race scene with only this layout: whatever the race type, the race runs here."""
    scene = json.loads(json.dumps(base))
    for entry in scene["objects"]:
        if entry["name"] == "Layouts":
            entry["children"] = [c for c in entry["children"] if c["name"] == layout]
        for component in _components(entry):
            if component["type"] == "MyGameManager":
                for field, part in (("Vexa_Points", "Checkpoints"), ("Vexa_Paths", "Path"),
                                    ("Vexa_triggers", "Triggers"), ("Vexa_Tracks", "Track")):
                    component[field] = [f"Layouts/{layout}/{part}"] * len(component[field])
                component["homeScene"] = MENU_SCENE
                component["restartScene"] = race_scene_name(layout)
                component["coinsOnResults"] = False
            if component["type"] == "RaceUI":
                component["menuScene"] = MENU_SCENE
            # The kit's race pays its own currency by position at the line; the results lead back
            # to the kit menu, not into the front end's coins, level ladder and mode screen.
            if component["type"] == "Button":
                for call_ in component.get("onClick", []):
                    if call_.get("method") == "Nexton_RaceComplete":
                        call_.update({"target": "HUD", "component": "RaceUI", "method": "Exit"})
    return scene


# ---- pieces of the menu -------------------------------------------------------------------------------


def menu_call(method, argument=None):
    return call(CANVAS, "MenuManager", method, argument)


def pill(name, placement, children=None, colour=(0, 0, 0, 0.55), active=True):
    return image(name, placement, list(colour), ms.ROUNDED, sliced=True, children=children, active=active)


def back(name="Back Button"):
    return ms.back_button(name, menu_call("Back"))


def stepper(name, x, y, caption, method, box=180, text_size=ms.HEADING):
    """A caption over minus, the value and plus; the buttons call `method` with -1 and +1."""
    width = 2 * TOUCH + box + 20
    return {"name": name, "components": [top_left(x, y, width, 30 + TOUCH)], "children": [
        label("Caption", top_left(0, 0, width, 30), caption, 20, ms.TEXT_DIM, align="MiddleLeft"),
        round_button("Minus", top_left(0, 30, TOUCH, TOUCH), "\u2013", menu_call(method, -1), ms.NEUTRAL, size=60),
        pill("Box", top_left(TOUCH + 10, 30, box, TOUCH), children=[
            label("Value", full(6), "", text_size, ms.GOLD)], colour=ms.CARD),
        round_button("Plus", top_left(TOUCH + box + 20, 30, TOUCH, TOUCH), "+", menu_call(method, 1), ms.NEUTRAL,
                     size=60),
    ]}


def stats_panel():
    rows = []
    for k, (caption, field) in enumerate([("SPEED", "Speed"), ("ACCELERATION", "Accel"), ("HANDLING", "Handling"),
                                          ("BRAKING", "Braking")]):
        y = 20 + k * 48
        rows.append(label(f"{field} Label", top_left(16, y, 140, 40), caption, 17, ms.TEXT_DIM, align="MiddleLeft"))
        bar = image("Bar", full(), ms.GOLD)
        bar["components"][1].update({"imageType": "Filled", "fillMethod": "Horizontal"})
        bar["components"][1]["fillAmount"] = 0
        rows.append(image(f"{field} Back", top_left(160, y + 10, 124, 20), [1, 1, 1, 0.14], ms.ROUNDED, sliced=True,
                          children=[bar]))
    return panel("Stats", bottom_left(172, MARGIN, 300, 220), rows, active=False)


def main_page():
    column = 400
    buttons = [("Vehicles Button", "VEHICLES", menu_call("VehicleSelect"), ms.PRIMARY),
               ("Tracks Button", "TRACKS", menu_call("TrackSelect"), ms.GO),
               ("Settings Button", "SETTINGS", menu_call("Settings"), ms.NEUTRAL),
               ("Main Menu Button", "\u2190 MAIN MENU", menu_call("OpenMainMenu"), ms.DANGER)]
    height = 112
    return ms.page("Main Page", [
        image("Title Plate", top_left(MARGIN, MARGIN, 520, 150), [0.04, 0.06, 0.14, 0.78], ms.ROUNDED, sliced=True,
              children=[
            label("Title", top_left(28, 10, 480, 84), "KIT RACING", 72, ms.GOLD, align="MiddleLeft"),
            label("Tagline", top_left(30, 94, 480, 40), "Buy it, paint it, race it.", ms.SMALL, ms.TEXT_DIM,
                  align="MiddleLeft", bold=False)]),
        *[big_button(name, bottom_right(MARGIN, MARGIN + (3 - k) * (height + 16), column, height), caption, calls,
                     colour, size=40 if k < 3 else 34)
          for k, (name, caption, calls, colour) in enumerate(buttons)],
    ], backdrop=[0, 0, 0, 0])


def vehicle_page():
    return ms.page("Vehicle Page", [
        back(),
        label("Vehicle Name", top_left(MARGIN + 8, 150, 640, 70), "", 52, ms.TEXT, align="MiddleLeft"),
        big_button("Select Button", bottom_right(MARGIN, MARGIN, 300, 130), "SELECT", menu_call("ChooseVehicle"),
                   ms.GO, size=44),
        big_button("Buy Button", bottom_right(MARGIN, MARGIN, 300, 130), "BUY", menu_call("Buy"), GOLD_BUTTON, size=44,
                   active=False),
        big_button("Paint Button", bottom_right(MARGIN + 300 + GAP, MARGIN, 280, 130), "PAINT SHOP",
                   menu_call("Customize"), ms.PRIMARY, size=36),
    ], active=False, backdrop=[0, 0, 0, 0])


def track_page():
    def info(name, y, caption, value, size=ms.BODY, colour=ms.TEXT):
        return [label(f"{name} Caption", top_left(306, y, 150, 40), caption, 20, ms.TEXT_DIM, align="MiddleLeft"),
                label(name, top_left(440, y, 300, 40), value, size, colour, align="MiddleLeft")]
    card = panel("Card", top_left(172, 146, 730, 182), [
        image("Picture", top_left(12, 12, 254, 158), [1, 1, 1, 1], ms.ROUNDED),
        label("Track Name", top_left(306, 10, 410, 60), "", ms.HEADING, ms.GOLD, align="MiddleLeft"),
        *info("Track Length", 76, "LENGTH", ""),
        *info("Best Time", 122, "BEST LAP", "--:--:--", colour=ms.OWNED),
    ])
    row = 30 + TOUCH
    # Held to the bottom edge: a wide phone's shorter canvas brings it up to the card, not over it.
    steppers = {"name": "Race Settings", "components": [bottom_left(172, MARGIN, 940, 2 * row + 12)], "children": [
        stepper("Race Type", 0, 0, "RACE TYPE", "AdjustRaceType", box=260, text_size=32),
        stepper("Laps", 520, 0, "LAPS", "AdjustLaps"),
        stepper("Opponents", 0, row + 12, "OPPONENTS", "AdjustAiCount", box=260),
        stepper("Difficulty", 520, row + 12, "DIFFICULTY", "AdjustAiDifficulty"),
    ]}
    return ms.page("Track Page", [
        back(),
        card,
        steppers,
        big_button("Race Button", top_right(MARGIN, 200, 300, 130), "RACE \u2192", menu_call("Play"), ms.GO, size=44),
        big_button("Buy Button", top_right(MARGIN, 200, 300, 130), "BUY", menu_call("Buy"), GOLD_BUTTON, size=44,
                   active=False),
    ], active=False, backdrop=[0.03, 0.05, 0.11, 0.82])


SWATCH = TOUCH
SWATCH_GAP = 10
COLOUR_COLUMNS = 4


def swatch(name, x, y, calls, colour, caption):
    return ms.picture_button(name, top_left(x, y, SWATCH, SWATCH), calls, colour=colour, children=[
        image("Edge", full(-3), [1, 1, 1, 0.25], ms.ROUNDED, sliced=True),
        pill("Price Strip", rect([0, 0], [0.5, 0], [0, 0], [0, 34], anchor_max=[1, 0]), children=[
            label("Price", full(2), "", 18, ms.GOLD)], colour=(0, 0, 0, 0.62)),
        label("Caption", top_left(4, 6, SWATCH - 8, 40), caption, 16, ms.TEXT),
    ])


def paint_page(colors, rims):
    """The paint shop: colour swatches four to a row, rims two to a row beside them; each
    shows its price, or "Owned"."""
    colours_width = 20 + COLOUR_COLUMNS * (SWATCH + SWATCH_GAP) + 8
    rims_width = 20 + 2 * (SWATCH + SWATCH_GAP) + 8
    colour_prices = [f"{PAINT}/Colours/Colour {k}/Price Strip/Price" for k in range(len(colors))]
    rim_prices = [f"{PAINT}/Colours/Rim {k}/Price Strip/Price" for k in range(len(rims))]
    buttons = []
    for k, (name, hex_colour) in enumerate(colors):
        row, column = divmod(k, COLOUR_COLUMNS)
        # Each bus has a factory colour of its own: that swatch names it rather than shows one.
        buttons.append(swatch(f"Colour {k}", 20 + column * (SWATCH + SWATCH_GAP), 52 + row * (SWATCH + SWATCH_GAP),
                              menu_call("SelectColor", k), hex_colour if k else ms.CARD, "" if k else "FACTORY"))
    for k, name in enumerate(rims):
        row, column = divmod(k, 2)
        buttons.append(swatch(f"Rim {k}", colours_width + 20 + column * (SWATCH + SWATCH_GAP),
                              52 + row * (SWATCH + SWATCH_GAP),
                              menu_call("SelectRim", k), ms.CARD, name.upper()))
    rows = max(-(-len(colors) // COLOUR_COLUMNS), -(-len(rims) // 2))
    shop = panel("Colours", top_right(MARGIN, 196, colours_width + rims_width, 52 + rows * (SWATCH + SWATCH_GAP) + 4), [
        label("Colours Heading", top_left(20, 8, 360, 40), "BODY COLOUR", ms.SMALL, ms.TEXT_DIM, align="MiddleLeft"),
        label("Rims Heading", top_left(colours_width + 20, 8, 240, 40), "RIMS", ms.SMALL, ms.TEXT_DIM,
              align="MiddleLeft"),
        *buttons,
    ])
    page = ms.page("Paint Page", [
        back(),
        shop,
        big_button("Apply Button", bottom_right(MARGIN, MARGIN, 300, 130), "APPLY", menu_call("ApplyCustomizationChanges"),
                   ms.GO, size=44, active=False),
        big_button("Buy Button", bottom_right(MARGIN, MARGIN, 300, 130), "BUY", menu_call("Buy"), GOLD_BUTTON, size=44,
                   active=False),
        big_button("Revert Button", bottom_right(MARGIN + 300 + GAP, MARGIN, 240, 130), "REVERT",
                   menu_call("RevertCustomizationChanges"), ms.NEUTRAL, size=34),
    ], active=False, backdrop=[0, 0, 0, 0])
    return page, colour_prices, rim_prices


def toggle(path, placement, caption, calls):
    """A box with a check mark and its caption; the whole row takes the tap."""
    leaf = ms.leaf(path)
    h = placement["sizeDelta"][1]
    box = image("Box", left_centre(0, 0, h - 30, h - 30), ms.CARD, ms.ROUNDED, sliced=True, children=[
        image("Check", full(12), ms.OWNED, "textures/ui/menu/Check.png")])
    control = {"type": "Toggle", "graphic": f"{path}/Box/Check", "isOn": False, "onValueChanged": ms.calls_of(calls),
               "targetGraphic": f"{path}/Box"}
    hit = {"type": "Image", "color": [0, 0, 0, 0], "raycastTarget": True}
    return {"name": leaf, "components": [placement, hit, control], "children": [
        box, label("Label", rect([0, 0], [0, 0.5], [h - 16, 0], [-(h - 16), 0], anchor_max=[1, 1]), caption, 26,
                   align="MiddleLeft")]}


def settings_page():
    panel_path = f"{SETTINGS}/Panel"
    col = 580

    def caption(name, x, y, text):
        return label(name, top_left(x + 24, y, 200, TOUCH), text, 28, ms.TEXT_DIM, align="MiddleLeft")
    graphics_path = f"{panel_path}/Graphics"
    graphics = {"name": "Graphics", "components": [
        top_left(220, 290, 300, TOUCH),
        {"type": "Image", "color": ms.CARD, "sprite": ms.ROUNDED, "imageType": "Sliced", "border": ms.ROUNDED_BORDER},
        {"type": "Dropdown", "captionText": f"{graphics_path}/Caption", "options": ["Low", "Medium", "High"],
         "value": 2, "listColor": [0.10, 0.14, 0.26, 0.98], "itemTextColor": [1, 1, 1, 1],
         "selectedItemColor": [0.18, 0.44, 0.84, 1]}],
        "children": [label("Caption", full(8), "", 34, ms.GOLD),
                     label("Arrow", right_centre(14, 0, 40, 40), "\u25bc", 24, ms.TEXT_DIM)]}
    return ms.page("Settings Page", [
        back(),
        panel("Panel", centre(0, -44, 1180, 430), [
            caption("Name Caption", 0, 30, "NAME"),
            ms.input_field(f"{panel_path}/Name Field", top_left(220, 30, 300, TOUCH), "Your name", limit=16, size=32),
            caption("Volume Caption", 0, 160, "VOLUME"),
            ms.slider(f"{panel_path}/Volume Slider", top_left(220, 160, 300, TOUCH), 1, []),
            caption("Graphics Caption", 0, 290, "GRAPHICS"),
            graphics,
            caption("Steering Caption", col, 30, "STEERING"),
            toggle(f"{panel_path}/Touch Toggle", top_left(col + 180, 30, 200, TOUCH), "TOUCH",
                   menu_call("ToggleTouchControl")),
            toggle(f"{panel_path}/Tilt Toggle", top_left(col + 390, 30, 200, TOUCH), "TILT",
                   menu_call("ToggleTiltControl")),
            caption("Auto Caption", col, 160, "AUTO GAS"),
            toggle(f"{panel_path}/Auto Toggle", top_left(col + 180, 160, 410, TOUCH), "ACCELERATE FOR ME", []),
            big_button("Done Button", top_left(col + 180, 290, 400, TOUCH), "DONE", menu_call("Settings"), ms.GO),
        ]),
    ], active=False, backdrop=[0.03, 0.05, 0.11, 0.82])


def loading_page():
    bar = image("Fill", full(6), ms.GOLD)
    bar["components"][1].update({"imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0})
    return ms.page("Loading Page", [
        label("Title", centre(0, 90, 900, 90), "LOADING THE TRACK", ms.TITLE, ms.GOLD),
        label("Hint", centre(0, 20, 900, 50), "Engines warming up\u2026", ms.BODY, ms.TEXT_DIM, bold=False),
        image("Bar", centre(0, -70, 820, 44), [1, 1, 1, 0.16], ms.ROUNDED, sliced=True, children=[bar]),
    ], active=False, backdrop=[0.02, 0.03, 0.08, 1])


def prompt():
    return ms.modal("Prompt", [
        panel("Panel", centre(0, 0, 800, 420), [
            label("Title", ms.top_centre(36, 740, 64), "", ms.HEADING, ms.GOLD),
            label("Text", ms.top_centre(120, 720, 120), "", ms.BODY, ms.TEXT, bold=False),
            big_button("Cancel Button", bottom_left(48, 40, 300, TOUCH + 10), "CANCEL", menu_call("ClosePromptPanel"),
                       ms.NEUTRAL),
            big_button("Accept Button", bottom_right(48, 40, 300, TOUCH + 10), "OK", menu_call("ClosePromptPanel"),
                       ms.GO),
        ]),
    ])


def shared():
    """What stays on screen across pages: the page title, the currency, the price and lock of the
    item on show (or the cart of the paint shop), and the arrows."""
    return [
        label("Menu State", ms.top_centre(MARGIN, 560, 90), "", ms.HEADING, ms.GOLD),
        pill("Currency", top_right(MARGIN, MARGIN, 330, 90), children=[
            label("Amount", full(12), "", 38, ms.GOLD, align="MiddleRight")]),
        pill("Lock", top_right(MARGIN, 130, 330, 60), colour=(0.5, 0.06, 0.04, 0.85), active=False, children=[
            ms.icon("Icon", left_centre(14, 0, 40, 40), "textures/ui/menu/Lock.png", ms.LOCKED),
            label("Text", left_centre(58, 0, 110, 60), "LOCKED", 20, ms.LOCKED, align="MiddleLeft")]),
        pill("Cart", top_right(MARGIN, 130, 330, 60), colour=(0.04, 0.20, 0.10, 0.85), active=False, children=[
            label("Text", left_centre(18, 0, 120, 60), "CART", 22, ms.OWNED, align="MiddleLeft")]),
        label("Item Price", top_right(MARGIN + 14, 130, 180, 60), "", 28, ms.GOLD, align="MiddleRight"),
        round_button("Previous Arrow", left_centre(MARGIN, -86, ms.ICON, ms.ICON), "\u2190",
                     menu_call("PreviousArrow"), ms.PRIMARY, size=64, active=False),
        round_button("Next Arrow", right_centre(MARGIN, -86, ms.ICON, ms.ICON), "\u2192", menu_call("NextArrow"),
                     ms.PRIMARY, size=64, active=False),
    ]


# ---- the menu scene -----------------------------------------------------------------------------------


def menu_manager(stats, colors, rims, colour_prices, rim_prices):
    vehicles = []
    for k, (name, price) in enumerate(VEHICLE_LINE_UP):
        vehicles.append({"name": bus_table(name)["shown"], "resourceName": name, "vehicle": f"{SHOWCASE}/{name}",
                         "price": price, "unlocked": price == 0, **stats[name]})
    tracks = []
    for layout, price, race_type, difficulty, laps, opponents in TRACK_LINE_UP:
        metres = length(lap(LAYOUTS[layout]))
        tracks.append({"name": layout, "trackLength": f"{metres / 1000:.1f} km", "sceneName": race_scene_name(layout),
                       "image": track_map(layout), "raceType": race_type,
                       "aiDifficulty": "Meduim" if difficulty == "Medium" else difficulty, "laps": laps,
                       "aiCount": opponents, "price": price, "unlocked": price == 0})

    def items(names, price, price_paths):
        return [{"name": name, "ID": k, "price": 0 if k == 0 else price, "priceText": price_paths[k],
                 "visualUpgrade": []} for k, name in enumerate(names)]

    return {
        "type": "MenuManager",
        "menuVehicles": vehicles,
        "menuTracks": tracks,
        "bodyColors": items([c[0] for c in colors], COLOR_PRICE, colour_prices),
        "rims": items(rims, RIM_PRICE, rim_prices),
        "mainPanel": MAIN, "vehicleSelectPanel": VEHICLES, "trackSelectPanel": TRACKS, "customizePanel": PAINT,
        "vehicleStats": STATS, "settingsPanel": SETTINGS, "promptPanel": PROMPT, "loadingPanel": LOADING,
        "playerCurrency": f"{CANVAS}/Currency/Amount", "menuState": f"{CANVAS}/Menu State",
        "vehicleName": f"{VEHICLES}/Vehicle Name",
        "selectVehicleButton": f"{VEHICLES}/Select Button", "buyVehicleButton": f"{VEHICLES}/Buy Button",
        "customizeButton": f"{VEHICLES}/Paint Button",
        "speed": f"{STATS}/Speed Back/Bar", "accel": f"{STATS}/Accel Back/Bar",
        "handling": f"{STATS}/Handling Back/Bar", "braking": f"{STATS}/Braking Back/Bar",
        "trackImage": f"{TRACKS}/Card/Picture", "trackName": f"{TRACKS}/Card/Track Name",
        "raceType": f"{TRACKS}/Race Settings/Race Type/Box/Value", "lapCount": f"{TRACKS}/Race Settings/Laps/Box/Value",
        "aiCount": f"{TRACKS}/Race Settings/Opponents/Box/Value",
        "aiDifficulty": f"{TRACKS}/Race Settings/Difficulty/Box/Value",
        "bestTime": f"{TRACKS}/Card/Best Time", "trackLength": f"{TRACKS}/Card/Track Length",
        "raceButton": f"{TRACKS}/Race Button", "buyTrackButton": f"{TRACKS}/Buy Button",
        "apply": f"{PAINT}/Apply Button", "buy": f"{PAINT}/Buy Button", "colorsPanel": f"{PAINT}/Colours",
        "playerName": f"{SETTINGS}/Panel/Name Field", "masterVolume": f"{SETTINGS}/Panel/Volume Slider",
        "graphicLevel": f"{SETTINGS}/Panel/Graphics", "mobileTouchSteer": f"{SETTINGS}/Panel/Touch Toggle",
        "mobileTiltSteer": f"{SETTINGS}/Panel/Tilt Toggle", "mobileAutoAcceleration": f"{SETTINGS}/Panel/Auto Toggle",
        "loadingBar": f"{LOADING}/Bar/Fill",
        "promptTitle": f"{PROMPT}/Panel/Title", "promptText": f"{PROMPT}/Panel/Text",
        "accept": f"{PROMPT}/Panel/Accept Button", "cancel": f"{PROMPT}/Panel/Cancel Button",
        "itemPrice": f"{CANVAS}/Item Price", "locked": f"{CANVAS}/Lock", "cart": f"{CANVAS}/Cart",
        "nextArrow": f"{CANVAS}/Next Arrow", "prevArrow": f"{CANVAS}/Previous Arrow",
    }


def menu_scene():
    stats = stats_of_fleet()
    colors, rims = paint_lists()
    paint, colour_prices, rim_prices = paint_page(colors, rims)
    camera_at = (-3.0, 5.6, -19.5)
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": list(camera_at),
              "rotation": look_at(camera_at, (5.6, 1.0, 0)), "components": [
                  {"type": "Camera", "fieldOfView": 55, "farClipPlane": 600},
                  {"type": "AudioListener"}]}
    buses = [menu_bus(name, active=k == 0) for k, (name, _) in enumerate(VEHICLE_LINE_UP)]
    for bus in buses:
        bus["rotation"] = [0, 215, 0]  # the front three-quarters towards the camera
    sound = {"name": "Sound Manager", "components": [
        {"type": "AudioSource", "playOnAwake": False},
        {"type": "SoundManager", "musicStart": "Immediate", "playMode": "Order", "musicVolume": 0.3,
         "backgroundMusic": ["sounds/music/depot.ogg"],
         "additionalGameSounds": [{"soundName": "Button", "sound": "sounds/cues/click.ogg"}]}]}
    menu = ms.canvas(CANVAS, [
        main_page(),
        vehicle_page(),
        track_page(),
        paint,
        settings_page(),
        stats_panel(),
        *shared(),
        loading_page(),
        prompt(),
    ], components=[menu_manager(stats, colors, rims, colour_prices, rim_prices)])
    quality = {"name": "Graphics Quality", "components": [{"type": "GraphicsQuality"}]}
    return {"objects": [*environment(camera), quality, turntable(buses), sound, ms.event_system(), menu]}


def write(name, scene):
    path = SCENES / f"{name}.json"
    path.write_text(json.dumps(scene, indent=1) + "\n")
    print(f"wrote {path.relative_to(ROOT)}")


def write_track_scenes(base):
    """The kit's race scenes from the race scene `base` (tools/tracks/make_gameplay_scene.py
    calls this too, so they never fall behind it)."""
    for layout, *_ in TRACK_LINE_UP:
        write(race_scene_name(layout), kit_race_scene(layout, base))


def main():
    write(MENU_SCENE, menu_scene())
    write_track_scenes(race_scene.scene())


if __name__ == "__main__":
    main()
