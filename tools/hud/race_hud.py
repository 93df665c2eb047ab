"""The race HUD: one canvas laid out for a phone held in landscape (reference 1280x720).

Every element is pinned to the edge or corner it sits at, so a wider screen moves it outward:
position, lap and standings (or the drift figures) top left; the clocks top right (clear of
the pause button); the message line top centre under them; countdown, finish word and
wrong-way warning in the middle; the speedometer bottom centre between the driving controls. The grid, pause,
knocked-out and results screens cover the whole screen, each with big buttons.

The on-screen driving controls come from mobile_controls.py and sit inside the race panel, so
they show and hide with it. The sprites come from make_hud_sprites.py.
"""

from mobile_controls import mobile_controls
from racer_labels import MINIMAP_TEXTURE

ROOT = "HUD"
RACE = f"{ROOT}/Race Panel"
GRID = f"{ROOT}/Starting Grid Panel"
COMPLETE = f"{ROOT}/Race Complete Panel"
FAIL = f"{ROOT}/Knocked Out Panel"
STANDING_ROWS = 8  # the grid has eight positions
OUTLINE = [0, 0, 0, 0.9]
GOLD_TEXT = "#ffd23f"
PANEL_BACK = [0.02, 0.03, 0.08, 0.82]


def rect(anchor, pivot, position, size):
    """Pinned at `anchor` of the parent; `position` moves the pivot, y up."""
    return {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "pivot": pivot,
            "anchoredPosition": position, "sizeDelta": size}


def top_left(x, y, w, h):
    """x from the left edge and y down from the top edge, as the layout notes give them."""
    return rect([0, 1], [0, 1], [x, -y], [w, h])


def top_right(x_from_right, y, w, h):
    return rect([1, 1], [1, 1], [-x_from_right, -y], [w, h])


def top_centre(y, w, h, x=0):
    return rect([0.5, 1], [0.5, 1], [x, -y], [w, h])


def centre(x, y, w, h):
    """Offsets from the middle of the screen, y up."""
    return rect([0.5, 0.5], [0.5, 0.5], [x, y], [w, h])


def bottom_centre(x, y_from_bottom, w, h):
    return rect([0.5, 0], [0.5, 0.5], [x, y_from_bottom], [w, h])


def full():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def text(name, placement, size, colour="#ffffff", align="MiddleCenter", value="", bold=True, extra=None, children=None):
    """A text element, outlined so it reads over the track."""
    entry = {"name": name, "components": [
        placement,
        {"type": "Text", "text": value, "fontSize": size, "color": colour, "alignment": align, "bold": bold,
         "outline": True, "effectColor": OUTLINE, "effectDistance": [2, -2]}] + (extra or [])}
    if children:
        entry["children"] = children
    return entry


def image(name, placement, colour, sprite="", sliced=False, extra=None, children=None, active=True):
    """A picture that lets touches through to what is under it."""
    look = {"type": "Image", "color": colour, "raycastTarget": False}
    if sprite:
        look["sprite"] = sprite
    if sliced:
        look.update({"imageType": "Sliced", "border": [16, 16, 16, 16]})
    look.update(extra or {})
    entry = {"name": name, "components": [placement, look]}
    if not active:
        entry["active"] = False
    if children:
        entry["children"] = children
    return entry


def button(name, placement, label, method, colour="#2f6fd6", argument=None, target=ROOT, component="RaceUI",
           font=36):
    """A big rounded button calling a method by name (of the HUD unless told otherwise)."""
    call = {"target": target, "component": component, "method": method}
    if isinstance(argument, int) and not isinstance(argument, bool):
        call.update({"argument": "Int", "intValue": argument})
    elif argument is not None:
        call.update({"argument": "Float", "floatValue": argument})
    return {"name": name, "components": [
        placement,
        {"type": "Image", "sprite": "textures/ui/RoundedBox.png", "imageType": "Sliced", "border": [16, 16, 16, 16],
         "color": colour},
        {"type": "Button", "onClick": [call], "normalColor": [1, 1, 1, 1], "pressedColor": [0.7, 0.7, 0.7, 1]}],
        "children": [text("Label", full(), font, value=label)]}


def screen_panel(name, children, back=PANEL_BACK):
    """A full-screen panel over a dark veil that also keeps touches off the race under it."""
    return {"name": name, "active": False, "components": [
        full(), {"type": "Image", "color": back}], "children": children}


# ---- the race panel ---------------------------------------------------------------------------


def standings():
    """Live standings under the lap counter: one row per racer, shown by the HUD."""
    rows = []
    for k in range(STANDING_ROWS):
        rows.append(image(f"Row {k + 1}", top_left(0, k * 26, 300, 24), [0, 0, 0, 0.45], children=[
            text("Position", top_left(4, 0, 34, 24), 20, align="MiddleRight"),
            text("Name", top_left(48, 0, 248, 24), 20, align="MiddleLeft"),
        ]))
    return {"name": "Standings", "components": [top_left(20, 124, 300, STANDING_ROWS * 26)], "children": rows}


def clocks():
    return [
        text("Current Lap Time", top_right(120, 12, 340, 44), 36, align="MiddleRight"),
        text("Previous Lap Time", top_right(120, 58, 340, 30), 24, align="MiddleRight"),
        text("Best Lap Time", top_right(120, 88, 340, 30), 24, "#9fe7ff", align="MiddleRight"),
        text("Total Time", top_right(120, 118, 340, 30), 24, align="MiddleRight"),
    ]


def drift_panel():
    """Drift race only, top left where a one-racer race has no standings: the multiplier beside
    the lap, points, status line and the medal marks."""
    def mark(name, y, colour):
        return {"name": f"{name} Mark", "components": [top_left(20, y, 260, 28)], "children": [
            image("Medal", top_left(0, 2, 24, 24), colour, "textures/ui/Circle.png"),
            text(f"{name} Points", top_left(32, 0, 228, 28), 22, align="MiddleLeft")]}
    return {"name": "Drift Panel", "components": [full()], "children": [
        text("Drift Multiplier", top_left(200, 74, 100, 40), 34, "#ff9d3f", align="MiddleLeft"),
        text("Total Drift Points", top_left(20, 124, 300, 44), 40, GOLD_TEXT, align="MiddleLeft"),
        text("Current Drift Points", top_left(20, 168, 300, 32), 28, "#7dff7a", align="MiddleLeft"),
        text("Drift Status", top_left(20, 202, 300, 34), 28, align="MiddleLeft"),
        mark("Gold", 244, "#ffd23f"),
        mark("Silver", 274, "#d9dde3"),
        mark("Bronze", 304, "#d08a4c"),
    ]}


def speedometer():
    """Bottom centre: dial, needle turned by the HUD, speed and gear, nitro bar beside.

    Low and compact: the chase view puts the player's bus just above it."""
    dial_y = 92  # the dial's centre, from the bottom edge
    return {"name": "Speedometer", "components": [bottom_centre(0, dial_y, 180, 180)], "children": [
        image("Dial", full(), [1, 1, 1, 1], "textures/hud/Dial.png"),
        # Pivots at its right end, in the dial's centre.
        image("Needle", rect([0.5, 0.5], [1, 0.5], [0, 0], [75, 10]), [1, 1, 1, 1], "textures/hud/Needle.png"),
        image("Hub", centre(0, 0, 38, 38), [0.1, 0.1, 0.14, 1], "textures/ui/Circle.png", children=[
            text("Gear", full(), 22)]),
        text("Speed", centre(0, -54, 180, 38), 30),
        {"name": "Nitro", "components": [rect([1, 0.5], [0, 0.5], [14, -6], [18, 140])], "children": [
            image("Nitro Back", full(), [0, 0, 0, 0.5]),
            image("Nitro Bar", full(), "#36c8ff", extra={"imageType": "Filled", "fillMethod": "Vertical"}),
            text("Nitro Label", rect([0.5, 1], [0.5, 0], [0, 2], [80, 22]), 15, value="NOS")]},
    ]}


def minimap():
    """Top right under the clocks, above the right-hand controls even on a 19.5:9 screen:
    the overhead camera's picture of the road around the bus, in a dark frame."""
    inset = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, -10]}
    return image("Minimap", top_right(130, 162, 176, 176), PANEL_BACK, "textures/ui/RoundedBox.png", sliced=True,
                 children=[image("Map", inset, [1, 1, 1, 1], MINIMAP_TEXTURE)])


def race_panel():
    return {"name": "Race Panel", "components": [full()], "children": [
        text("Rank", top_left(20, 8, 360, 64), 56, align="MiddleLeft"),
        text("Lap", top_left(20, 72, 360, 44), 36, GOLD_TEXT, align="MiddleLeft"),
        standings(),
        # Under the clocks' height, so a 4:3 screen still has room for it between the corners.
        text("Race Info", top_centre(150, 460, 60), 28),
        *clocks(),
        minimap(),
        drift_panel(),
        image("Wrong Way Sign", centre(0, 60, 460, 96), [0.85, 0.05, 0.05, 0.55], "textures/ui/RoundedBox.png",
              sliced=True, extra={"enabled": False}),
        text("Wrong Way", centre(0, 60, 460, 96), 64, "#ffffff", extra=[{"type": "TextAlpha", "fadeSpeed": 3}]),
        # Over the road ahead, clear of the clocks: on the grid view the player's bus and its
        # marker fill the middle of the screen. It shares its place with the race's messages,
        # which come once the race is on (the no-tilt word waits for the digits to clear).
        text("Countdown", centre(0, 185, 360, 150), 96, GOLD_TEXT),
        text("Finished", centre(0, 40, 1000, 120), 64, GOLD_TEXT),
        # A new player's first race only: how to drive and where the help is.
        text("First Race Hint", top_left(20, 346, 470, 96), 24, GOLD_TEXT, align="UpperLeft", extra=[
            {"type": "FirstRaceHint", "hintText": f"{RACE}/First Race Hint",
             "keyboardHint": "Arrows or WASD to drive, Left Shift for nitro. Esc pauses and shows every control.",
             "touchHint": "Pedals bottom right, steering bottom left. The pause button shows every control."}]),
        speedometer(),
        mobile_controls(),
    ]}


# ---- full-screen panels ---------------------------------------------------------------------------


def racer_rows(prefix, columns, top, height, font):
    """Rows of a racer list, columns as (field name, x from the list's left, width, alignment)."""
    width = max(x + w for _, x, w, _ in columns)
    rows = []
    for k in range(STANDING_ROWS):
        rows.append(image(f"{prefix} {k + 1}", top_centre(top + k * height, width, height - 4), [1, 1, 1, 0], children=[
            text(field, top_left(x, 0, w, height - 4), font, align=align) for field, x, w, align in columns]))
    return rows


GRID_COLUMNS = [("Position", 0, 70, "MiddleCenter"), ("Name", 90, 360, "MiddleLeft"),
                ("Vehicle", 460, 260, "MiddleLeft")]
RESULT_COLUMNS = [("Position", 0, 70, "MiddleCenter"), ("Name", 80, 380, "MiddleLeft"),
                  ("Vehicle", 470, 220, "MiddleLeft"), ("Best Lap", 700, 170, "MiddleRight"),
                  ("Total Time", 880, 180, "MiddleRight")]


def header(columns, top, font, values):
    width = max(x + w for _, x, w, _ in columns)
    return {"name": "Header", "components": [top_centre(top, width, 30)], "children": [
        text(field, top_left(x, 0, w, 30), font, "#9aa4b8", align=align, value=values[field])
        for field, x, w, align in columns]}


def starting_grid_panel():
    return screen_panel("Starting Grid Panel", [
        text("Title", top_centre(24, 900, 64), 56, GOLD_TEXT, value="STARTING GRID"),
        header(GRID_COLUMNS, 100, 20, {"Position": "POS", "Name": "DRIVER", "Vehicle": "BUS"}),
        *racer_rows("Grid Row", GRID_COLUMNS, 134, 46, 28),
        button("Start Button", bottom_centre(0, 70, 360, 96), "START", "StartCountDown", "#1f9d55", argument=1.0),
    ])


# What each control does, on the keyboard and on a game controller (the bindings of the input
# manager and docs/cli.md).
HELP_ROWS = [
    ("Throttle / brake, reverse", "Up W / Down S", "RT / LT"),
    ("Steer", "Left Right / A D", "Left stick"),
    ("Handbrake", "Space", "B"),
    ("Nitro", "Left Shift", "A"),
    ("Back on the road", "Return", "Y"),
    ("Next camera view", "V", "Back"),
    ("Look left / right / back", "Q / E / C", "LB / RB / R-stick"),
    ("Pause and this help", "Esc", "Start"),
    ("Frame rate", "F3", ""),
]
TOUCH_HELP = ("On a phone: steer bottom left, accelerate, brake, handbrake and nitro bottom right; "
              "back on the road, camera and pause on the right edge.")
# The arrows over the buses, in the colours of racer_labels.py.
LEGEND = [("You", "#3ce65a"), ("Opponents", "#ff4b3a"), ("The way on", "#27dcff")]
HELP_WIDTH = 640


def help_card():
    """The controls and what the arrows mean, beside the pause buttons."""
    row_height = 32
    rows = [text("Heading", top_left(24, 10, 240, 40), 30, GOLD_TEXT, align="MiddleLeft", value="CONTROLS"),
            text("Keys Heading", top_left(276, 22, 180, 28), 20, "#9aa4b8", align="MiddleLeft", value="KEYBOARD"),
            text("Pad Heading", top_left(462, 22, 160, 28), 20, "#9aa4b8", align="MiddleLeft", value="CONTROLLER")]
    for k, (what, keys, pad) in enumerate(HELP_ROWS):
        y = 58 + k * row_height
        rows.append({"name": f"Row {k + 1}", "components": [top_left(0, y, HELP_WIDTH, row_height)], "children": [
            text("Action", top_left(20, 0, 252, row_height), 21, align="MiddleLeft", value=what, bold=False),
            text("Keys", top_left(276, 0, 182, row_height), 21, "#9fe7ff", align="MiddleLeft", value=keys),
            text("Pad", top_left(462, 0, 160, row_height), 21, "#ffd9a0", align="MiddleLeft", value=pad)]})
    touch_y = 58 + len(HELP_ROWS) * row_height + 8
    rows.append(text("Touch", top_left(24, touch_y, HELP_WIDTH - 48, 56), 19, "#d8dde8", align="UpperLeft",
                     value=TOUCH_HELP, bold=False))
    legend_y = touch_y + 58
    x = 24
    for name, colour in LEGEND:
        rows.append(image(f"{name} Arrow", top_left(x, legend_y + 4, 22, 22), colour, "textures/ui/Circle.png"))
        rows.append(text(f"{name} Label", top_left(x + 30, legend_y, 170, 30), 21, align="MiddleLeft", value=name))
        x += 200
    height = legend_y + 42
    return image("Help Card", centre(205, -40, HELP_WIDTH, height), PANEL_BACK, "textures/ui/RoundedBox.png",
                 sliced=True, children=rows)


def pause_panel():
    return screen_panel("Pause Panel", [
        text("Title", top_centre(12, 900, 90), 72, GOLD_TEXT, value="PAUSED"),
        button("Resume Button", centre(-355, 100, 320, 96), "RESUME", "PauseResume", "#1f9d55"),
        button("Restart Button", centre(-355, -16, 320, 96), "RESTART", "Restart"),
        button("Exit Button", centre(-355, -132, 320, 96), "HOME", "Exit", "#8a3b3b"),
        help_card(),
    ])


def knocked_out_panel():
    return screen_panel("Knocked Out Panel", [
        text("Fail Title", top_centre(120, 1000, 110), 96, "#ff5a4a"),
        text("Fail Reason", top_centre(250, 1000, 50), 36),
        text("Hint", top_centre(320, 1000, 40), 26, "#9aa4b8", bold=False,
             extra=[{"type": "TypeWriterEffect", "delay": 0.04, "fullText": "The computer drives your bus to the end."}]),
        button("Restart Button", bottom_centre(-210, 110, 380, 96), "RESTART", "Restart"),
        # HOME, as on the pause and outcome screens: the button leads to the main menu.
        button("Exit Button", bottom_centre(210, 110, 380, 96), "HOME", "Exit", "#8a3b3b"),
    ], back=[0.12, 0.02, 0.02, 0.85])


def race_complete_panel():
    def medal(name, colour):
        return image(name, centre(0, 0, 130, 130), colour, "textures/ui/Circle.png", extra={"enabled": False})
    drift_results = {"name": "Drift Results", "active": False, "components": [full()], "children": [
        {"name": "Medal", "components": [top_centre(96, 130, 130)], "children": [
            medal("Gold", "#ffd23f"), medal("Silver", "#d9dde3"), medal("Bronze", "#d08a4c")]},
        text("Total Points", top_centre(236, 900, 54), 44, GOLD_TEXT),
        text("Drift Race Time", top_centre(294, 900, 36), 28),
        text("Best Drift", top_centre(332, 900, 36), 28),
        text("Longest Drift", top_centre(370, 900, 36), 28),
    ]}
    race_results = {"name": "Race Results", "components": [full()], "children": [
        header(RESULT_COLUMNS, 88, 20, {"Position": "POS", "Name": "DRIVER", "Vehicle": "BUS",
                                        "Best Lap": "BEST LAP", "Total Time": "TIME"}),
        *racer_rows("Result", RESULT_COLUMNS, 120, 40, 26),
    ]}
    return screen_panel("Race Complete Panel", [
        text("Title", top_centre(10, 900, 54), 50, GOLD_TEXT, value="RACE RESULTS"),
        # Under the title while a score can still be beaten by racers on track.
        text("Provisional", top_centre(66, 900, 20), 18, "#ff9d3f"),
        race_results,
        drift_results,
        # Above the buttons, so a short wide screen keeps them apart from the rows.
        text("Reward Currency", bottom_centre(0, 182, 900, 28), 24, "#7dff7a"),
        text("Reward Vehicle", bottom_centre(0, 154, 900, 28), 24, "#7dff7a"),
        text("Reward Track", bottom_centre(0, 126, 900, 28), 24, "#7dff7a"),
        button("Restart Button", bottom_centre(-330, 58, 300, 88), "RESTART", "Restart"),
        button("Replay Button", bottom_centre(0, 58, 300, 88), "REPLAY", "ViewReplay", target=REPLAY,
               component="ReplayManager"),
        # The race scene's manager judges the race and shows the win or the loss.
        button("Continue Button", bottom_centre(330, 58, 300, 88), "CONTINUE", "Nexton_RaceComplete", "#1f9d55",
               target="MyGameManager", component="MyGameManager"),
    ])


REPLAY = "RaceManager"  # the replay manager sits on the race manager's object


def replay_button(name, x, label, method, argument=None, colour="#2f6fd6"):
    return button(name, bottom_centre(x, 118, 132, 76), label, method, colour, argument=argument,
                  target=REPLAY, component="ReplayManager", font=28)


def replay_panel():
    """Replay controls along the bottom: rewind, pause, play, two fast-forward speeds and a
    restart over the progress bar; the camera switch and the way back to the results top right.
    Pressing a speed again returns to normal play."""
    return {"name": "Replay Panel", "active": False, "components": [full()], "children": [
        text("Title", top_left(28, 24, 300, 50), 40, GOLD_TEXT, align="MiddleLeft", value="REPLAY"),
        text("Speed", top_left(28, 78, 300, 40), 32, align="MiddleLeft"),
        image("Progress Back", bottom_centre(0, 44, 900, 22), [0, 0, 0, 0.6], "textures/ui/RoundedBox.png", sliced=True),
        image("Progress Bar", bottom_centre(0, 44, 900, 22), GOLD_TEXT,
              extra={"imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0}),
        replay_button("Rewind Button", -375, "<< x1", "AdjustPlaybackSpeed", -1),
        replay_button("Pause Button", -225, "PAUSE", "PauseReplay"),
        replay_button("Play Button", -75, "PLAY", "AdjustPlaybackSpeed", 1, "#1f9d55"),
        replay_button("Fast Button", 75, ">> x2", "AdjustPlaybackSpeed", 2),
        replay_button("Faster Button", 225, ">> x4", "AdjustPlaybackSpeed", 4),
        replay_button("Restart Button", 375, "RESTART", "RestartReplay"),
        button("Camera Button", top_right(264, 20, 220, 84), "CAMERA", "SwicthBetweenReplayCameras",
               target="CameraManager", component="CameraManager", font=30),
        button("Exit Button", top_right(20, 20, 220, 84), "EXIT", "ExitReplay", "#8a3b3b",
               target=REPLAY, component="ReplayManager", font=30),
    ]}


# ---- wiring -------------------------------------------------------------------------------------------


def rows_of(path, fields):
    return [{field: f"{path} {k + 1}/{element}" for field, element in fields} for k in range(STANDING_ROWS)]


def race_ui():
    grid_fields = [("position", "Position"), ("name", "Name"), ("vehicleName", "Vehicle")]
    result_fields = grid_fields + [("bestLapTime", "Best Lap"), ("totalTime", "Total Time")]
    drift = f"{RACE}/Drift Panel"
    drift_results = f"{COMPLETE}/Drift Results"
    meter = f"{RACE}/Speedometer"
    return {
        "type": "RaceUI",
        "startingGridPanel": GRID,
        "startingGrid": rows_of(f"{GRID}/Grid Row", grid_fields),
        "racePanel": RACE,
        "pausePanel": f"{ROOT}/Pause Panel",
        "racingUI": {
            "rank": f"{RACE}/Rank", "lap": f"{RACE}/Lap",
            "currentLapTime": f"{RACE}/Current Lap Time", "previousLapTime": f"{RACE}/Previous Lap Time",
            "bestLapTime": f"{RACE}/Best Lap Time", "totalTime": f"{RACE}/Total Time",
            "countdown": f"{RACE}/Countdown", "raceInfo": f"{RACE}/Race Info", "finishedText": f"{RACE}/Finished",
            "inRaceStandings": rows_of(f"{RACE}/Standings/Row", [("position", "Position"), ("name", "Name")]),
            "wrongwayText": f"{RACE}/Wrong Way", "wrongwayImage": f"{RACE}/Wrong Way Sign"},
        "driftUI": {
            "driftPanel": drift, "totalDriftPoints": f"{drift}/Total Drift Points",
            "currentDriftPoints": f"{drift}/Current Drift Points", "driftMultiplier": f"{drift}/Drift Multiplier",
            "driftStatus": f"{drift}/Drift Status", "goldPoints": f"{drift}/Gold Mark/Gold Points",
            "silverPoints": f"{drift}/Silver Mark/Silver Points", "bronzePoints": f"{drift}/Bronze Mark/Bronze Points"},
        "vehicleUI": {
            "currentSpeed": f"{meter}/Speed", "currentGear": f"{meter}/Hub/Gear",
            "nitroBar": f"{meter}/Nitro/Nitro Bar", "needle": f"{meter}/Needle"},
        "failRacePanel": FAIL,
        "failTitle": f"{FAIL}/Fail Title",
        "failReason": f"{FAIL}/Fail Reason",
        "raceCompletePanel": COMPLETE,
        "raceResultsPanel": f"{COMPLETE}/Race Results",
        "driftResultsPanel": drift_results,
        "raceResults": rows_of(f"{COMPLETE}/Race Results/Result", result_fields),
        "provisionalText": f"{COMPLETE}/Provisional",
        "driftResults": {
            "totalPoints": f"{drift_results}/Total Points", "driftRaceTime": f"{drift_results}/Drift Race Time",
            "bestDrift": f"{drift_results}/Best Drift", "longestDrift": f"{drift_results}/Longest Drift",
            "gold": f"{drift_results}/Medal/Gold", "silver": f"{drift_results}/Medal/Silver",
            "bronze": f"{drift_results}/Medal/Bronze"},
        "rewardTexts": {
            "rewardCurrency": f"{COMPLETE}/Reward Currency", "rewardVehicle": f"{COMPLETE}/Reward Vehicle",
            "rewardTrack": f"{COMPLETE}/Reward Track"},
        "replayPanel": f"{ROOT}/Replay Panel",
        "progressBar": f"{ROOT}/Replay Panel/Progress Bar",
        "replaySpeedText": f"{ROOT}/Replay Panel/Speed",
        "screenFade": f"{ROOT}/Screen Fade",
        "menuScene": "MainMenu",
    }


def hud(outcome=()):
    """The race HUD's root object: the canvas, the HUD component and every panel; `outcome` are
    the race scene's outcome screens, drawn over the results."""
    return {"name": ROOT, "components": [
        {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
        race_ui()],
        "children": [
            race_panel(),
            starting_grid_panel(),
            pause_panel(),
            knocked_out_panel(),
            race_complete_panel(),
            replay_panel(),
            *outcome,
            # The frame rate, behind F3 (the developer overlay, F1, shows it too).
            text("Frame Rate", top_centre(4, 160, 28), 20, extra=[{"type": "FramerateCounter", "toggleKey": "F3"}]),
            # Over everything: starts clear, the HUD fades the race in from black.
            image("Screen Fade", full(), [0, 0, 0, 0]),
        ]}
