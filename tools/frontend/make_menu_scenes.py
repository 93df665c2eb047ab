#!/usr/bin/env python3
"""Writes the front end's scenes into assets/scenes/: the splash ("Splash"), the main menu
("MainMenu", with its profile, settings and exit panels and the two pages on the way to the bus
screen), the bus screen ("BusSelection") and the second splash ("Loading").

Every screen is one canvas laid out with menu_style at the 1280x720 reference, over a 3D stage
from showroom.py. The main menu plays the menus' music loop; every button ticks.

Run from anywhere: python3 tools/frontend/make_menu_scenes.py
"""

import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import menu_style as ms  # noqa: E402
from menu_style import (GAP, MARGIN, TOUCH, big_button, bottom_centre, bottom_left, bottom_right, call,  # noqa: E402
                        canvas, centre, coin_display, event_system, full, image, label, left_centre, modal,
                        page, panel, rect, right_centre, round_button, slider, title, top_centre, top_left,
                        top_right)
from showroom import (LINE_UP, bus_table, display_bus, environment, orbit_camera, turntable,  # noqa: E402
                      turntable_camera)

ROOT = Path(__file__).resolve().parents[2]
SCENES = ROOT / "assets" / "scenes"

AVATARS = 6
AVATAR_COLOURS = ["#2f6fd6", "#1f9d55", "#c0392b", "#8e44ad", "#e67e22", "#16a085"]
SHINE = {"shader": "UI/Shine", "color": [1, 1, 1, 0.55], "floats": {"_Width": 0, "_TimeController": 0}}


def write(name, objects):
    path = SCENES / f"{name}.json"
    path.write_text(json.dumps({"objects": objects}, indent=1) + "\n")
    print(f"wrote {path.relative_to(ROOT)}")


MENU_MUSIC = "sounds/music/depot.ogg"   # from tools/make_race_sounds.py
CLICK_SOUND = "sounds/cues/click.ogg"


def audio(name, music=False):
    """A menu's sound player: its looping music, or the click of its buttons."""
    return {"name": name, "components": [{"type": "AudioSource", "clip": MENU_MUSIC if music else CLICK_SOUND,
                                          "loop": music, "playOnAwake": music, "spatialBlend": 0}]}


def with_click(calls, click):
    """A button's calls, the click sound first."""
    return [call(click, "AudioSource", "Play"), *ms.calls_of(calls)]


def shining(entry, seconds=1.2, width=0.22):
    """Makes an image sweep a band of light across itself every so often."""
    look = next(c for c in entry["components"] if c["type"] == "Image")
    look["material"] = SHINE
    entry["components"].append({"type": "ShiningItem", "shiningTime": seconds, "width": width,
                                "Min": -0.3, "Max": 1.3})
    return entry


def loading_overlay(name):
    """The brief veil a page change shows; it clears itself."""
    return image(name, full(), [0.01, 0.02, 0.05, 0.45], touchable=True, active=False,
                 extra=[{"type": "LoadingOverlay", "seconds": 0.25}])


# ---- splash -------------------------------------------------------------------------------------

def splash_scene(name, component, caption):
    """A title card over the showroom; `component` opens the next scene when its wait is over."""
    camera = orbit_camera("Turntable/High Pivot", 27, 4, 8, start_angle=125)
    root = canvas("Splash Canvas", [
        page("Page", [
            shining(image("Title Plate", top_centre(40, 820, 170), [0.05, 0.08, 0.18, 0.85], ms.ROUNDED, sliced=True,
                          children=[label("Title", full(), "OMNIBUS", 112, ms.GOLD)])),
            label("Tagline", top_centre(222, 900, 50), "Bus racing on closed tracks", ms.BODY, ms.TEXT),
            label("Caption", bottom_centre(60, 700, 44), caption, ms.BODY, ms.TEXT_DIM,
                  extra=[{"type": "TextAlpha", "fadeSpeed": 1.5}]),
        ], backdrop=[0.02, 0.04, 0.10, 0.45]),
    ], components=[{"type": component}])
    write(name, [*environment(camera), turntable([display_bus("Coach", rotation=(0, 30, 0))]),
                 event_system(), root])


# ---- main menu ----------------------------------------------------------------------------------

MENU = "Menu Canvas"
MAIN = f"{MENU}/Main Page"
PROFILE = f"{MENU}/Profile Panel"
SETTINGS = f"{MENU}/Settings Panel"
EXIT = f"{MENU}/Exit Panel"
MODE1 = f"{MENU}/How To Play Page"
MODE2 = f"{MENU}/Garage Page"
CLICK = "Menu Audio/Click"


def menu_call(method, argument=None):
    return with_click(call(MENU, "MainMenu_Tarmaro", method, argument), CLICK)


def profile_call(method, argument=None):
    return with_click(call(MENU, "profilescript", method, argument), CLICK)


def avatar(name, placement, index, children=None):
    return image(name, placement, AVATAR_COLOURS[index], ms.CIRCLE, children=[
        image("Picture", full(12), ms.TEXT, f"textures/ui/menu/Avatar{index}.png"), *(children or [])])


def profile_card():
    """Top left of the main page: the profile picture and name; a tap opens the profile."""
    pictures = [avatar(f"Picture {k}", left_centre(14, 0, 96, 96), k) for k in range(AVATARS)]
    for k, entry in enumerate(pictures):
        if k:
            entry["active"] = False
    return ms.picture_button("Profile Card", top_left(MARGIN, MARGIN, 360, 124), profile_call("Open"),
                             colour=[0.04, 0.06, 0.14, 0.78], children=[
        *pictures,
        # A name as long as the field takes still fits above the hint.
        label("Name", top_left(126, 18, 222, 50), "", 32, align="MiddleLeft", shrink_to=18),
        label("Hint", top_left(126, 68, 222, 36), "Tap to edit", ms.SMALL, ms.TEXT_DIM, align="MiddleLeft",
              bold=False),
    ])


def main_page():
    side = 44
    links = [("Rate Button", "textures/ui/menu/Star.png", "RateUS", "RATE"),
             ("More Button", None, "MoreApps", "MORE GAMES"), ("Privacy Button", None, "Privacy", "PRIVACY")]
    link_buttons = []
    for k, (name, glyph, method, caption) in enumerate(links):
        x = MARGIN + k * (TOUCH + 40)
        link_buttons.append(round_button(name, bottom_left(x + 20, MARGIN + 30, TOUCH, TOUCH),
                                         "+" if method == "MoreApps" else "i", menu_call(method), size=52,
                                         icon=glyph))
        link_buttons.append(label(f"{name} Caption", bottom_left(x, MARGIN, TOUCH + 40, 30), caption, 18,
                                  ms.TEXT_DIM))
    column = 404
    return page("Main Page", [
        profile_card(),
        coin_display("Coins", top_right(MARGIN, MARGIN + 10, 250, 90)),
        shining(image("Title Plate", top_centre(MARGIN, 460, 124), [0.04, 0.06, 0.14, 0.72], ms.ROUNDED,
                      sliced=True, children=[
            label("Title", top_centre(4, 440, 84), "OMNIBUS", 76, ms.GOLD),
            label("Tagline", bottom_centre(8, 440, 32), "Bus racing on closed tracks", 20, ms.TEXT_DIM)])),
        # Stacked up from the bottom right corner, so a wide phone's shorter canvas keeps them
        # clear of the coins.
        shining(big_button("Play Button", bottom_right(MARGIN, MARGIN + 2 * (120 + GAP), column, 140), "PLAY",
                           menu_call("PlaY"), ms.GO, size=56), seconds=1.0, width=0.18),
        big_button("Settings Button", bottom_right(MARGIN, MARGIN + 120 + GAP, column, 120), "SETTINGS",
                   menu_call("settingon")),
        big_button("Exit Button", bottom_right(MARGIN, MARGIN, column, 120), "EXIT", menu_call("Exit"), ms.DANGER),
        *link_buttons,
        # The door to the kit menu, between the links and the column of buttons.
        big_button("Kit Button", bottom_left(500, MARGIN, 320, 120), "KIT RACING",
                   with_click(call(f"{MAIN}/Kit Button", "KitEntrance", "Open"), CLICK), "#8e44ad", size=36,
                   extra=[{"type": "KitEntrance"}]),
    ], backdrop=[0, 0, 0, 0])


def dialog_close(calls):
    return round_button("Close Button", top_right(-24, -24, TOUCH, TOUCH), "\u00d7", calls, ms.DANGER, size=64)


def settings_panel():
    def row(name, y, caption, path_name, method):
        return [
            label(f"{name} Label", top_left(56, y, 200, TOUCH), caption, 36, align="MiddleLeft"),
            slider(f"{SETTINGS}/Panel/{path_name}", top_left(260, y, 420, TOUCH), 1,
                   call(MENU, "MainMenu_Tarmaro", method)),
        ]
    return modal("Settings Panel", [
        panel("Panel", centre(0, 0, 760, 540), [
            label("Heading", top_centre(26, 700, 64), "SETTINGS", ms.HEADING, ms.GOLD),
            *row("Music", 110, "Music", "Music Slider", "MusicSelector"),
            *row("Sound", 240, "Sound", "Sound Slider", "volumeSelector"),
            coin_display("Coins", bottom_left(56, 60, 240, 80)),
            big_button("Done Button", bottom_right(56, 44, 300, TOUCH), "DONE", menu_call("Setting_off"), ms.GO),
            dialog_close(menu_call("Setting_off")),
        ]),
    ])


def exit_panel():
    return modal("Exit Panel", [
        panel("Panel", centre(0, 0, 720, 400), [
            label("Heading", top_centre(40, 660, 64), "LEAVE THE GAME?", ms.HEADING, ms.GOLD),
            label("Body", top_centre(120, 640, 80), "Your coins and buses stay saved.", ms.BODY, ms.TEXT_DIM,
                  bold=False),
            big_button("No Button", bottom_left(48, 48, 290, TOUCH + 10), "STAY", menu_call("Exit_No"), ms.GO),
            big_button("Yes Button", bottom_right(48, 48, 290, TOUCH + 10), "QUIT", menu_call("Exit_Yes"), ms.DANGER),
        ]),
    ])


def profile_panel():
    field = f"{PROFILE}/Panel/Name Field"
    size, gap = 120, 26
    row_width = AVATARS * size + (AVATARS - 1) * gap
    buttons = []
    for k in range(AVATARS):
        x = -row_width / 2 + size / 2 + k * (size + gap)
        marker = image("Marker", full(-12), ms.GOLD, "textures/ui/menu/Ring.png", active=k == 0)
        entry = ms.picture_button(f"Picture {k}", top_centre(276, size, size, x), profile_call("selectimages", k),
                                  colour=AVATAR_COLOURS[k], sprite=ms.CIRCLE, children=[
            image("Picture", full(14), ms.TEXT, f"textures/ui/menu/Avatar{k}.png")])
        entry["children"].append(marker)
        buttons.append(entry)
    return modal("Profile Panel", [
        panel("Panel", centre(0, 0, 1000, 580), [
            label("Heading", top_centre(24, 900, 64), "PROFILE", ms.HEADING, ms.GOLD),
            label("Name Label", top_left(60, 96, 200, TOUCH), "Name", 34, align="MiddleLeft"),
            ms.input_field(field, top_left(220, 96, 720, TOUCH), "Type your name", limit=16, size=36),
            label("Picture Label", top_centre(222, 900, 40), "Choose your picture", ms.BODY, ms.TEXT_DIM, bold=False),
            {"name": "Pictures", "components": [full()], "children": buttons},
            big_button("Save Button", bottom_centre(30, 360, TOUCH + 10), "SAVE", profile_call("setName"), ms.GO),
            dialog_close(profile_call("Close")),
        ]),
    ])


def info_page(name, heading, lines, next_caption, next_method, back_method, extra=None):
    rows = [label(f"Line {k + 1}", top_left(60, 36 + k * 54, 900, 50), text, ms.BODY, align="MiddleLeft",
                  bold=False) for k, text in enumerate(lines)]
    return page(name, [
        title("Title", heading),
        ms.back_button("Back Button", menu_call(back_method)),
        panel("Panel", top_centre(150, 1020, 340), rows + (extra or [])),
        big_button("Next Button", bottom_right(MARGIN, MARGIN, 440, TOUCH + 10), next_caption, menu_call(next_method),
                   ms.GO),
    ], active=False, backdrop=[0.03, 0.05, 0.11, 1])


def how_to_play_page():
    return info_page("How To Play Page", "HOW TO PLAY", [
        "Race your bus against the computer's on closed tracks.",
        "Touch: steer bottom left; gas, brake, handbrake, nitro right.",
        "Keyboard: arrows or WASD, Space handbrake, Shift nitro.",
        "Win a level to open the next one and earn coins.",
        "Coins buy faster and tougher buses in the garage.",
    ], "NEXT  \u2192", "mode1BTn1", "backmode1")


def garage_page():
    return info_page("Garage Page", "GARAGE", [
        "Five buses, each with its own speed, brakes and handling.",
        "The City Bus is yours from the start.",
        "Buy the others with the coins your wins pay.",
    ], "CHOOSE YOUR BUS  \u2192", "mode2BTn1", "backmode2", extra=[
        label("Coins Label", bottom_left(60, 40, 300, 80), "Your coins", ms.BODY, ms.TEXT_DIM, align="MiddleLeft"),
        coin_display("Coins", bottom_left(260, 38, 260, 84)),
    ])


def back_key(target, component):
    """The back button (Android's Back, Escape) does what the screen's own back does."""
    return {"type": "BackKey", "onBack": [call(target, component, "Back")]}


def menu_components():
    return [
        back_key(MENU, "MainMenu_Tarmaro"),
        {"type": "MainMenu_Tarmaro",
         "Exit_Panel": EXIT, "Menu_Panel": MAIN, "Loading_Panel": f"{MENU}/Loading Panel",
         "mode1": MODE1, "mode2": MODE2, "setting": SETTINGS,
         "Coins": f"{MAIN}/Coins/Amount", "Coins1": f"{SETTINGS}/Panel/Coins/Amount",
         "Coins2": f"{MODE2}/Panel/Coins/Amount",
         "Musicslider": f"{SETTINGS}/Panel/Music Slider", "Soundslider": f"{SETTINGS}/Panel/Sound Slider",
         "Sound": CLICK, "Music": ["Menu Audio/Music"], "links": "config/links.json"},
        {"type": "profilescript",
         "username": f"{PROFILE}/Panel/Name Field",
         "mainimages": [f"{PROFILE}/Panel/Pictures/Picture {k}/Marker" for k in range(AVATARS)],
         "userimage": [f"{PROFILE}/Panel/Pictures/Picture {k}" for k in range(AVATARS)],
         "ImagesMainMenu": [f"{MAIN}/Profile Card/Picture {k}" for k in range(AVATARS)],
         "Musername": f"{MAIN}/Profile Card/Name",
         "mainmenu": MAIN, "profileMenu": PROFILE},
    ]


def main_menu_scene():
    camera = turntable_camera((-4, 5.5, -15.5), (3.6, 1.2, 0))
    # The bus stands left of the middle, so the menu's buttons on the right leave it in view.
    # It is the player's own: every bus is on the stage and the menu shows the chosen one.
    buses = [display_bus(name, rotation=(0, 20, 0), active=k == 0) for k, (name, _) in enumerate(LINE_UP)]
    stage = turntable(buses)
    stage["components"] = [{"type": "ChosenBusShowcase",
                            "buses": [f"Turntable/Showcase/{name}" for name, _ in LINE_UP]}]
    menu = canvas(MENU, [
        main_page(),
        how_to_play_page(),
        garage_page(),
        settings_panel(),
        exit_panel(),
        profile_panel(),
        loading_overlay("Loading Panel"),
    ], components=menu_components())
    write("MainMenu", [*environment(camera), stage, event_system(),
                       {"name": "Menu Audio", "children": [audio("Music", music=True), audio("Click")]}, menu])


# ---- bus screen ---------------------------------------------------------------------------------

BUS = "Bus Canvas"
BUS_PANEL = f"{BUS}/Selection Panel"
BUS_CLICK = "Bus Audio/Click"


def bus_call(method):
    return with_click(call(BUS, "PlayerSelection", method), BUS_CLICK)


def stats(bus):
    """Speed, braking and handling of a bus as 0..1 bars, from its tuning."""
    speed = (bus["topSpeed"] - 40) / 45
    braking = bus["brakeForce"] / bus["mass"] / 4.5
    handling = (bus["maxSteerAngle"] / 40) * 0.6 + (1 - bus["mass"] / 15000) * 0.4
    return [round(min(max(v, 0.12), 1.0), 2) for v in (speed, braking, handling)]


def stats_panel(index, name):
    bus = bus_table(name)
    path = f"{BUS_PANEL}/Stats {index}"
    limits = stats(bus)
    bars = []
    for k, caption in enumerate(["SPEED", "BRAKES", "HANDLING"]):
        y = 86 + k * 58
        bars.append(label(f"{caption.title()} Label", top_left(28, y, 170, 44), caption, ms.SMALL, ms.TEXT_DIM,
                          align="MiddleLeft"))
        bars.append(image(f"{caption.title()} Back", top_left(200, y + 12, 240, 22), [1, 1, 1, 0.14], ms.ROUNDED,
                          sliced=True, children=[
            image("Bar", full(), ms.GOLD, extra=[])]))
        bars[-1]["children"][0]["components"][1].update({"imageType": "Filled", "fillMethod": "Horizontal",
                                                          "fillAmount": 0})
    return panel(f"Stats {index}", bottom_left(MARGIN, MARGIN, 470, 272), [
        label("Name", top_left(28, 18, 420, 60), bus["shown"].upper(), ms.HEADING, ms.TEXT, align="MiddleLeft"),
        *bars,
    ], active=index == 0, extra=[{
        "type": "SpecsFiller",
        "Speed": f"{path}/Speed Back/Bar", "Braking": f"{path}/Brakes Back/Bar",
        "Handling": f"{path}/Handling Back/Bar",
        "SpeedLimit": limits[0], "BrakeLimit": limits[1], "HandleLimit": limits[2]}])


def selection_panel():
    action = bottom_right(MARGIN, MARGIN, 420, 130)
    return {"name": "Selection Panel", "components": [full()], "children": [
        title("Title", "CHOOSE YOUR BUS"),
        ms.back_button("Back Button", bus_call("OnBack")),
        coin_display("Coins", top_right(MARGIN, MARGIN + 10, 260, 90)),
        round_button("Left Arrow", left_centre(MARGIN, 80, ms.ICON, ms.ICON), "\u2190", bus_call("Left_Pressed"),
                     ms.PRIMARY, size=64),
        round_button("Right Arrow", right_centre(MARGIN, 80, ms.ICON, ms.ICON), "\u2192", bus_call("Right_Pressed"),
                     ms.PRIMARY, size=64),
        *[stats_panel(k, name) for k, (name, _) in enumerate(LINE_UP)],
        # Locked: the badge and the price over the buy button.
        image("Lock Badge", bottom_right(MARGIN + 40, MARGIN + 150, 340, 70), [0.5, 0.06, 0.04, 0.85], ms.ROUNDED,
              sliced=True, active=False, children=[
            ms.icon("Icon", left_centre(24, 0, 48, 48), "textures/ui/menu/Lock.png", ms.LOCKED),
            label("Text", rect([0, 0], [0, 0.5], [80, 0], [-96, 0], anchor_max=[1, 1]), "LOCKED", 36, ms.LOCKED,
                  align="MiddleLeft")]),
        label("Price", bottom_right(MARGIN + 40, MARGIN + 222, 340, 60), "", 48, ms.GOLD,
              extra=[]),
        big_button("Buy Button", action, "BUY", bus_call("onBuyButtonPressed"), "#d48a00", size=48, active=False),
        # Owned: the way on.
        big_button("Next Button", action, "SELECT  \u2192", bus_call("OnNext"), ms.GO, size=48, children=[
            {"name": "Owned", "components": [rect([0.5, 1], [0.5, 0], [0, 8], [420, 44])], "children": [
                ms.icon("Icon", rect([0.5, 0.5], [0.5, 0.5], [-70, 0], [40, 40]), "textures/ui/menu/Check.png",
                        ms.OWNED),
                label("Text", rect([0.5, 0.5], [0, 0.5], [-44, 0], [200, 44]), "OWNED", ms.BODY, ms.OWNED,
                      align="MiddleLeft")]}]),
    ]}


def confirm_panel():
    return modal("Are You Sure", [
        panel("Panel", centre(0, 0, 760, 400), [
            label("Heading", top_centre(40, 700, 64), "BUY THIS BUS?", ms.HEADING, ms.GOLD),
            # The screen writes the price and the coins in hand here.
            label("Body", top_centre(120, 680, 80), "The price comes off your coins.", ms.BODY, ms.TEXT,
                  bold=False),
            big_button("No Button", bottom_left(48, 48, 300, TOUCH + 10), "NO", bus_call("onNoButtonPressed"),
                       ms.NEUTRAL),
            big_button("Yes Button", bottom_right(48, 48, 300, TOUCH + 10), "YES, BUY", bus_call("onYesButtonPressed"),
                       ms.GO),
        ]),
    ])


def not_enough_money():
    return image("Not Enough Money", centre(0, 120, 760, 120), [0.55, 0.05, 0.04, 0.92], ms.ROUNDED, sliced=True,
                 active=False, children=[label("Text", full(), "NOT ENOUGH COINS", 52, ms.TEXT)])


def bus_screen_scene():
    camera = turntable_camera((-7, 5.2, -13.5), (0, 1.5, 0))
    buses = [display_bus(name, active=k == 0) for k, (name, _) in enumerate(LINE_UP)]
    screen = canvas(BUS, [selection_panel(), confirm_panel(), not_enough_money()], components=[back_key(BUS, "PlayerSelection"), {
        "type": "PlayerSelection",
        "Sound": BUS_CLICK,
        "PlayerList": [f"Turntable/Showcase/{name}" for name, _ in LINE_UP],
        "Players_Price": [price for _, price in LINE_UP],
        "powerimg": [f"{BUS_PANEL}/Stats {k}" for k in range(len(LINE_UP))],
        "Total_Currency": f"{BUS_PANEL}/Coins/Amount",
        "Player_Price_Text": f"{BUS_PANEL}/Price",
        "buy_Button": f"{BUS_PANEL}/Buy Button",
        "LockButton": f"{BUS_PANEL}/Lock Badge",
        "NextButton": f"{BUS_PANEL}/Next Button",
        "Player_Selection_Panel": BUS_PANEL,
        "Are_You_Sure": f"{BUS}/Are You Sure",
        "confirmText": f"{BUS}/Are You Sure/Panel/Body",
        "NoEnoughMoney": f"{BUS}/Not Enough Money",
        "leftarrow": f"{BUS_PANEL}/Left Arrow",
        "rightarrow": f"{BUS_PANEL}/Right Arrow"}])
    # The price label starts switched off; the screen shows it for a locked bus.
    price = next(c for c in screen["children"][0]["children"] if c["name"] == "Price")
    price["components"][1]["enabled"] = False
    write("BusSelection", [*environment(camera), turntable(buses), event_system(),
                           {"name": "Bus Audio", "children": [audio("Click")]}, screen])


def main():
    splash_scene("Splash", "LoadingScript", "Loading\u2026")
    splash_scene("Loading", "loading", "Loading the menu\u2026")
    main_menu_scene()
    bus_screen_scene()


if __name__ == "__main__":
    main()
