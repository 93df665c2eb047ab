#!/usr/bin/env python3
"""Takes the front end's pictures in docs/screenshots/: the splash, the main menu, the profile and
settings panels, the exit prompt and the bus screen with a locked bus, an owned bus and too few
coins, each at 1280x720 and at a 19.5:9 phone's 2340x1080. Each picture is a UI script played on
a fresh preferences store of its own, the way a player would get there.

    python3 tools/frontend/make_menu_screenshots.py [path/to/omnibus]   # default build/debug
"""
from scripted_shots import take

BUS = "Bus Canvas/Selection Panel"

# name, scene, stored values, script steps before the picture, seed
SHOTS = [
    ("Menu-splash", "Splash", {}, ["wait 2"], "1"),
    ("Menu-main", "MainMenu", {"Total_Currency": ("int", "1250"), "f": ("int", "1"), "uname": ("string", "Alex"),
                               "muser": ("int", "2"), "PlayerVehicle": ("string", "DoubleDecker")}, ["wait 1.5"], "1"),
    ("Menu-first-start", "MainMenu", {}, ["wait 1.5"], "1"),
    ("Menu-profile", "MainMenu", {}, ["wait 1", 'tap "Menu Canvas/Main Page/Profile Card"', "wait 0.5",
                                      'tap "Menu Canvas/Profile Panel/Panel/Name Field"', "type Alex",
                                      'tap "Menu Canvas/Profile Panel/Panel/Pictures/Picture 2"', "wait 0.5"], "1"),
    ("Menu-settings", "MainMenu", {"music": ("float", "0.7"), "sound": ("float", "0.4")},
     ["wait 1", "tap SETTINGS", "wait 0.5"], "1"),
    ("Menu-exit", "MainMenu", {}, ["wait 1", "tap EXIT", "wait 0.5"], "1"),
    # Back from the bus screen the menu opens on its garage page.
    ("Menu-garage", "BusSelection", {"Total_Currency": ("int", "1250")}, ["wait 0.5", f'tap "{BUS}/Back Button"',
                                                                          "wait 1"], "1"),
    ("Bus-owned", "BusSelection", {"Total_Currency": ("int", "1250"), "car2": ("int", "1")},
     ["wait 0.5", f'tap "{BUS}/Right Arrow"', "wait 0.3", f'tap "{BUS}/Right Arrow"', "wait 3"], "1"),
    ("Bus-locked", "BusSelection", {"Total_Currency": ("int", "1250")},
     ["wait 0.5", f'tap "{BUS}/Right Arrow"', "wait 0.3", f'tap "{BUS}/Right Arrow"', "wait 0.3",
      f'tap "{BUS}/Right Arrow"', "wait 3"], "1"),
    ("Bus-not-enough-coins", "BusSelection", {"Total_Currency": ("int", "300")},
     ["wait 0.5", f'tap "{BUS}/Right Arrow"', "wait 2.5", "tap BUY", "wait 0.2"], "1"),
]


if __name__ == "__main__":
    take(SHOTS)
