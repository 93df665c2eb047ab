"""The race scene's own screens in the race HUD: the start countdown's animated digits, the
loading overlay shown while the result is worked out, the success panel (the coins won, the coins in hand, home, restart and the next level) and
the failure panel (home and a big restart). They sit in the HUD canvas over the results screen,
each over a dark veil that keeps touches off what is under it, and their buttons call the race
scene's MyGameManager.

Laid out at the 1280x720 reference like the rest of the HUD; buttons are at least 110 units
tall so a thumb finds them on a phone.
"""

import copy

from race_hud import GOLD_TEXT, RACE, ROOT, button, centre, full, image, race_panel, screen_panel, text

MANAGER = "MyGameManager"
SUCCESS = f"{ROOT}/Success Panel"
FAIL = f"{ROOT}/Fail Panel"
LOADING = f"{ROOT}/Loading Panel"

BUTTON_W, BUTTON_H = 330, 120
GO = "#1f9d55"
HOME = "#44506b"
AGAIN = "#2f6fd6"


def manager_button(name, panel, x, y, caption, method, colour, width=BUTTON_W):
    """`y` up from the bottom edge to the button's centre, so short wide screens keep it clear.
    Each of them loads a scene, which takes a moment: the loading overlay takes the place of
    `panel` first and stays on screen while it does."""
    placement = {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0.5],
                 "anchoredPosition": [x, y], "sizeDelta": [width, BUTTON_H]}
    entry = button(name, placement, caption, method, colour, target=MANAGER, component="MyGameManager")
    control = next(c for c in entry["components"] if c["type"] == "Button")
    control["onClick"] = [set_active(panel, False), set_active(LOADING, True), *control["onClick"]]
    return entry


def set_active(path, shown):
    return {"target": path, "component": "SceneObject", "method": "SetActive", "argument": "Bool", "boolValue": shown}


def coin_row(name, y, caption, colour="#ffffff", size=40):
    """One line of the coin sum: the caption left, the amount right (the text the manager writes)."""
    return {"name": name, "components": [centre(0, y, 620, 64)], "children": [
        text("Caption", {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.6, 1], "sizeDelta": [0, 0]},
             30, "#c7d0e4", align="MiddleLeft", value=caption),
        text("Amount", {"type": "RectTransform", "anchorMin": [0.6, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             size, colour, align="MiddleRight", value="$0"),
    ]}


def success_panel():
    card = image("Card", {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                          "anchoredPosition": [0, -132], "sizeDelta": [700, 290]}, [0.07, 0.10, 0.19, 0.92], "textures/ui/RoundedBox.png", sliced=True,
                 children=[
                     coin_row("Prize", 86, "BASE PRIZE"),
                     coin_row("Reward", 10, "YOU WON", GOLD_TEXT, 52),
                     image("Rule", centre(0, -40, 620, 3), [1, 1, 1, 0.25]),
                     coin_row("Total", -88, "YOUR COINS", "#7dff7a"),
                 ])
    return screen_panel("Success Panel", [
        text("Title", {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                       "anchoredPosition": [0, -20], "sizeDelta": [1000, 96]}, 80, GOLD_TEXT, value="YOU WIN!"),
        card,
        manager_button("Home Button", SUCCESS, -360, 100, "HOME", "Homebtn", HOME),
        manager_button("Restart Button", SUCCESS, 0, 100, "RESTART", "Restartbtn", AGAIN),
        manager_button("Next Button", SUCCESS, 360, 100, "NEXT \u2192", "Nextbtn", GO),
    ], back=[0.01, 0.05, 0.03, 1])


def fail_panel():
    return screen_panel("Fail Panel", [
        text("Title", {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                       "anchoredPosition": [0, -90], "sizeDelta": [1000, 110]}, 88, "#ff5a4a", value="RACE LOST"),
        text("Hint", centre(0, 70, 1000, 90), 34, "#e6e9f2", bold=False,
             value="Finish first to win coins\nand open the next level."),
        manager_button("Home Button", FAIL, -230, 130, "HOME", "Homebtn", HOME, width=360),
        manager_button("Restart Button", FAIL, 230, 130, "TRY AGAIN", "Restartbtn", GO, width=360),
    ], back=[0.10, 0.02, 0.03, 1])


def loading_panel():
    return screen_panel("Loading Panel", [
        text("Label", centre(0, 0, 800, 90), 56, "#ffffff", value="LOADING\u2026"),
    ], back=[0.01, 0.02, 0.05, 0.8])


# ---- the start countdown ----------------------------------------------------------------------

COUNTDOWN = f"{ROOT}/Countdown"
COUNTDOWN_SPEED_TRAP = f"{ROOT}/Countdown Speed Trap"
# The race manager's countdown: after its delay the numbers come a second apart, "GO!" a second
# after the 1, the buses are let go 4 s after "GO!" and the HUD clears the word a second later.
# The animation keeps that clock (the race manager's defaults; the scene sets none of them).
COUNTDOWN_DELAY = 3.0
DIGITS = ["3", "2", "1", "GO!"]
RELEASE = 4.0  # "GO!" to the release of the buses
CLEARED = RELEASE + 1.0
SLIDE = 0.25  # a digit's slide in from the right and out to the left
SLIDE_FROM = 520  # canvas units right of (and, leaving, left of) its resting place


def hud_countdown():
    """The HUD's own countdown text: where the digits stand and their size."""
    entry = next(child for child in race_panel()["children"] if child["name"] == "Countdown")
    placement = next(c for c in entry["components"] if c["type"] == "RectTransform")
    size = next(c for c in entry["components"] if c["type"] == "Text")["fontSize"]
    return placement, size


def manager_call(method):
    return {"target": MANAGER, "component": "MyGameManager", "method": method}


def countdown_cue():
    """Shows the countdown animation as the race manager's countdown begins."""
    return {"name": "Countdown Cue", "components": [{"type": "Animation", "events": [
        {"time": COUNTDOWN_DELAY, "calls": [manager_call("StartAnims")]}]}]}


def countdown(name, subtitle=None):
    """The animated countdown over the race: each number slides in with a whoosh, holds and slides
    out; "GO!" holds until the buses are let go. It stands in for the HUD's plain countdown text,
    which it hides while it plays, and puts itself away once the HUD has cleared that text. The
    view stays the player's camera: on the grid it is the view of the player's bus from behind."""
    placement, size = hud_countdown()
    rest = list(placement.get("anchoredPosition", [0, 0]))
    path = f"{ROOT}/{name}"
    digits, tracks = [], []
    for k, digit in enumerate(DIGITS):
        start = 1.0 + k  # after the countdown's delay, which is when the animation is shown
        end = start + (CLEARED - 0.3 if digit == "GO!" else 1.0)
        entry = text(f"Digit {digit}", copy.deepcopy(placement), round(size * 1.5), GOLD_TEXT, value=digit)
        entry["active"] = False
        digits.append(entry)
        into = [rest[0] + SLIDE_FROM, rest[1]]
        out = [rest[0] - SLIDE_FROM, rest[1]]
        tracks.append({"target": f"{path}/Digit {digit}", "keys": [
            {"time": start, "position": into, "alpha": 0.0},
            {"time": start + SLIDE, "position": rest, "alpha": 1.0},
            {"time": end - SLIDE, "position": rest, "alpha": 1.0},
            {"time": end, "position": out, "alpha": 0.0}]})
    events = [{"time": 1.0 + k, "calls": [{"target": path, "component": "soundplay", "method": "soundplayu"}]}
              for k in range(len(DIGITS))]
    done = 4.0 + CLEARED + 0.1
    events.append({"time": done, "calls": [
        {"target": path, "component": "soundplay", "method": "anioff"},
        {"target": path, "component": "countaniend", "method": "off"}]})
    children = digits
    if subtitle:
        below = copy.deepcopy(placement)
        below["anchoredPosition"] = [rest[0], rest[1] - 120]
        below["sizeDelta"] = [900, 60]
        children = digits + [text("Subtitle", below, 40, "#ffffff", value=subtitle)]
    return {"name": name, "active": False, "components": [
        full(),
        {"type": "AudioSource", "clip": "sounds/cues/slide.ogg", "playOnAwake": False, "volume": 0.8},
        {"type": "soundplay", "slide": f"{path}"},
        # No camera to hide: the countdown is watched through the player's own.
        {"type": "countaniend", "Canvas": f"{RACE}/Countdown"},
        {"type": "Animation", "tracks": tracks, "events": events}],
        "children": children}


def outcome_panels():
    """The HUD children, in drawing order (later over earlier)."""
    return [countdown_cue(), countdown("Countdown"), countdown("Countdown Speed Trap", "FASTEST THROUGH THE CAMERAS"),
            loading_panel(), success_panel(), fail_panel()]


def manager_fields():
    """The MyGameManager fields that point at these panels and the pause screen."""
    return {
        "ThreeTwoOneGo": COUNTDOWN, "ThreeTwoOneGo1": COUNTDOWN_SPEED_TRAP,
        "SuccessPanel": SUCCESS, "FailPanel": FAIL, "PausePanel": f"{ROOT}/Pause Panel", "LoadingPanel": LOADING,
        "RewardText": f"{SUCCESS}/Card/Reward/Amount", "CoinsText": f"{SUCCESS}/Card/Prize/Amount",
        "TotalCoinsText": f"{SUCCESS}/Card/Total/Amount", "failHint": f"{FAIL}/Hint",
    }
