#!/usr/bin/env python3
"""Takes the kit menu's pictures in docs/screenshots/ (Kit-*): every page of the menu, the
purchase prompt both ways and the loading page, each at 1280x720 and at a 19.5:9 phone's
2340x1080. Each picture is a UI script played on a fresh preferences store of its own, the way a
player would get there.

    python3 tools/kit/make_kit_screenshots.py [path/to/omnibus]   # default build/debug
"""
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "docs" / "screenshots"
SIZES = ["1280x720", "2340x1080"]
KIT = "Kit Canvas"
RICH = {"Currency": ("int", "64500")}

# name, stored values, script steps before the picture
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
    omnibus = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "debug" / "src" / "app" / "omnibus"
    for name, prefs, steps in SHOTS:
        for size in SIZES:
            with tempfile.TemporaryDirectory() as folder:
                store = str(pathlib.Path(folder) / "prefs.db")
                for key, (kind, value) in prefs.items():
                    subprocess.run([omnibus, "prefs", "--prefs", store, "set", key, kind, value], check=True,
                                   stdout=subprocess.DEVNULL)
                script = pathlib.Path(folder) / "shot.txt"
                script.write_text("\n".join(steps) + "\n")
                out = OUT / f"{name}-{size}.png"
                subprocess.run([omnibus, "screenshot", "--scene", "KitMenu", "--script", str(script), "--size", size,
                                "--prefs", store, "--out", str(out), "--seed", "1"], check=True,
                               stdout=subprocess.DEVNULL)
                print(f"wrote {out.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
