#!/usr/bin/env python3
"""Takes the kit menu's pictures in docs/screenshots/ (Kit-*): every page of the menu, the
purchase prompt both ways and the loading page, each at 1280x720 and at a 19.5:9 phone's
2340x1080. Each picture is a UI script played on a fresh preferences store of its own, the way a
player would get there.

    python3 tools/kit/make_kit_screenshots.py [path/to/omnibus]   # default build/debug
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "frontend"))
from scripted_shots import take  # noqa: E402

KIT = "Kit Canvas"
RICH = {"Currency": ("int", "64500")}

# name, stored values, script steps before the picture (each on the kit menu)
SHOTS = [
    ("Kit-main", RICH, ["wait 1.5"]),
    ("Kit-vehicle", {**RICH, "School BusUnlocked": ("int", "1"), "CurrentBodyColorSchool Bus": ("int", "3")},
     ["wait 0.5", "tap VEHICLES", f'tap "{KIT}/Next Arrow"', "wait 2"]),
    ("Kit-vehicle-locked", RICH, ["wait 0.5", "tap VEHICLES", f'tap "{KIT}/Next Arrow"', f'tap "{KIT}/Next Arrow"',
                                  "wait 2"]),
    ("Kit-paint", RICH, ["wait 0.5", "tap VEHICLES", 'tap "PAINT SHOP"', f'tap "{KIT}/Paint Page/Colours/Colour 4"',
                         f'tap "{KIT}/Paint Page/Colours/Rim 2"', "wait 1.5"]),
    ("Kit-prompt", RICH, ["wait 0.5", "tap VEHICLES", f'tap "{KIT}/Next Arrow"', "wait 1", "tap BUY", "wait 0.2"]),
    ("Kit-not-enough", {"Currency": ("int", "900")},
     ["wait 0.5", "tap VEHICLES", f'tap "{KIT}/Next Arrow"', "wait 1", "tap BUY", "wait 0.2"]),
    ("Kit-track", {**RICH, "BestTimeKit Speedway": ("string", "01:18:42")}, ["wait 0.5", "tap TRACKS", "wait 0.5"]),
    ("Kit-track-locked", RICH, ["wait 0.5", "tap TRACKS", f'tap "{KIT}/Previous Arrow"', "wait 0.5"]),
    ("Kit-settings", {**RICH, "PlayerName": ("string", "Alex"), "MasterVolume": ("float", "0.7"),
                      "MobileControlType": ("string", "Touch"), "AutoAcceleration": ("string", "True")},
     ["wait 0.5", "tap SETTINGS", "wait 0.5"]),
    ("Kit-loading", RICH, ["wait 0.5", "tap TRACKS", 'tap "RACE →"', "wait 0.05"]),
]


def main():
    take([(name, "KitMenu", prefs, steps, "1") for name, prefs, steps in SHOTS])


if __name__ == "__main__":
    main()
