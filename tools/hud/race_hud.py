"""The race HUD: one canvas laid out for a phone held in landscape (reference 1280x720).

The on-screen driving controls come from mobile_controls.py and sit inside the race panel, so
they show and hide with it.
"""

from mobile_controls import mobile_controls


def hud_text(name, anchor, size, offset, font, colour="#ffffff", text=""):
    """A text element of the race HUD, outlined so it reads over the track."""
    return {"name": name, "components": [
        {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "pivot": [0.5, 0.5],
         "sizeDelta": size, "anchoredPosition": offset},
        {"type": "Text", "text": text, "fontSize": font, "color": colour, "alignment": "MiddleCenter", "bold": True,
         "outline": True, "effectColor": [0, 0, 0, 0.85], "effectDistance": [2, -2]}]}


def hud():
    """The race HUD's panel with the texts the race flow sets; the full HUD lays out more."""
    return {"name": "HUD", "components": [
        {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
        {"type": "RaceUI", "racePanel": "HUD/Race Panel", "racingUI": {
            "countdown": "HUD/Race Panel/Countdown", "raceInfo": "HUD/Race Panel/Race Info",
            "finishedText": "HUD/Race Panel/Finished"}}],
        "children": [{"name": "Race Panel", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
            hud_text("Countdown", [0.5, 0.5], [600, 200], [0, 60], 120, "#ffd23f"),
            hud_text("Race Info", [0.5, 1], [900, 60], [0, -70], 36),
            hud_text("Finished", [0.5, 0.5], [900, 120], [0, 0], 72, "#ffd23f"),
            mobile_controls(),
        ]}]}
