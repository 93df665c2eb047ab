#!/usr/bin/env python3
"""Takes the mode and level screen's and the race outcome's pictures in docs/screenshots/: the
mode page with a mode picked, the race settings panel, the level grid with some levels open and
one picked, the start countdown, and the win and loss panels after a one-lap race, each at
1280x720 and at a 19.5:9 phone's 2340x1080. Each picture is a UI script played on a fresh
preferences store of its own.

    python3 tools/frontend/make_modes_levels_screenshots.py [path/to/omnibus]   # default build/debug
"""
from scripted_shots import take

MODES = "ModesLevelsSelection"
COINS = {"Total_Currency": ("int", "1250")}
RACE = {"Laps": ("int", "1"), "Opponents": ("int", "3"), "RaceType": ("string", "Circuit"),
        "AiDifficulty": ("string", "Easy"), "uname": ("string", "Alex")}
RESULTS = ["autopilot on", "wait 150", "tap CONTINUE", "wait 2.5"]

# name, scene, stored values, script steps before the picture, seed
SHOTS = [
    ("Modes-page", MODES, COINS, ["wait 0.5", "tap CIRCUIT", "wait 0.3"], "1"),
    ("Modes-race-settings", MODES, {**COINS, "Laps": ("int", "2"), "Opponents": ("int", "4")},
     ["wait 0.5", "tap DRIFT", 'tap "Menu Canvas/Mode Page/Next Button"', "wait 0.5"], "1"),
    ("Levels-grid", MODES, {**COINS, "Mission1": ("int", "4")},
     ["wait 0.5", "tap CIRCUIT", 'tap "Menu Canvas/Mode Page/Next Button"', "wait 0.3",
      'tap "Menu Canvas/Laps Panel/Panel/Next Button"', "wait 0.5",
      'tap "Menu Canvas/Level Page/Circuit/Levels/Level 3"', "wait 0.3"], "1"),
    ("Race-countdown", "GamePlay 1", {**COINS, **RACE}, ["wait 4.4"], "1"),
    ("Race-won", "GamePlay 1", {**COINS, **RACE}, RESULTS, "2"),
    ("Race-lost", "GamePlay 1", {**COINS, **RACE}, RESULTS, "3"),
]


if __name__ == "__main__":
    take(SHOTS)
