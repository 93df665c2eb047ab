#!/usr/bin/env python3
"""Takes the race HUD's pictures in docs/screenshots/: a race under way, the same with the
touch controls on screen, the pause and knocked-out screens and the results screen, each at
1280x720 and at a 19.5:9 phone's 2340x1080.

    python3 tools/hud/make_hud_screenshots.py [path/to/omnibus]   # default build/debug

Each run uses a fresh preferences store of its own, so the pictures do not depend on whoever
ran the game before.
"""
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "docs" / "screenshots"
SIZES = ["1280x720", "2340x1080"]

# name, preferences, screenshot options
SHOTS = [
    # Some 15 s after the release, with the AI at the player's wheel, once the pack has spread
    # out a little behind the player's bus.
    ("HUD-race", {}, ["--seconds", "26", "--seed", "1", "--ai-player"]),
    ("HUD-touch", {}, ["--seconds", "26", "--seed", "1", "--ai-player", "--touch-controls"]),
    ("HUD-paused", {}, ["--seconds", "26", "--seed", "1", "--ai-player", "--pause"]),
    # A bus left standing is the last one in when the first elimination comes.
    ("HUD-knocked-out", {"RaceType": ("string", "Elimination")}, ["--seconds", "48", "--seed", "1", "--touch-controls"]),
    # One lap with the AI at the player's wheel runs on to the results; with this seed the
    # player's bus comes third, so a reward line shows too.
    ("HUD-results", {"Laps": ("int", "1")}, ["--seconds", "150", "--frame-time", "0.02", "--ai-player", "--seed", "3"]),
]


def main():
    omnibus = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "debug" / "src" / "app" / "omnibus"
    for name, prefs, options in SHOTS:
        for size in SIZES:
            with tempfile.TemporaryDirectory() as folder:
                store = str(pathlib.Path(folder) / "prefs.db")
                for key, (kind, value) in {"uname": ("string", "Alex"), **prefs}.items():
                    subprocess.run([omnibus, "prefs", "--prefs", store, "set", key, kind, value], check=True,
                                   stdout=subprocess.DEVNULL)
                out = OUT / f"{name}-{size}.png"
                subprocess.run([omnibus, "screenshot", "--scene", "GamePlay 1", "--size", size,
                                "--prefs", store, "--out", str(out), *options], check=True, stdout=subprocess.DEVNULL)
                print(f"wrote {out.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
