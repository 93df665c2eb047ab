"""The on-screen driving controls of the race scene and the scene's input bindings.

Both layouts sit inactive in the scene: a desktop player (whose bus reads the keyboard or a game
controller) never sees them, and on a phone the player's control shows the stored one
("MobileControlType", "Touch" or "Tilt") when it starts. Coordinates are canvas units of the
1280x720 reference; every button is anchored to the corner or edge it sits at.

Zones (x from the left, y from the top): steering bottom-left (0..380, 470..720); pedals,
handbrake and nitro bottom-right (880..1280, 420..720); respawn on the right edge under the
switch-camera button, and pause in the top-right corner.
"""

ICONS = "textures/ui/controls/"
BACKGROUND = "textures/ui/RoundedBox.png"
# Half-transparent, so the road shows through; the icons stay bright.
FILL = [0.08, 0.1, 0.16, 0.45]
ACCELERATE_FILL = [0.1, 0.45, 0.2, 0.5]
BRAKE_FILL = [0.55, 0.12, 0.1, 0.5]
NITRO_FILL = [0.1, 0.3, 0.6, 0.5]
ICON = [1, 1, 1, 0.9]

# The right-edge buttons hang from the top-right corner: on a short 19.5:9 canvas (652 units
# tall) they still clear the accelerate button below them.
BOTTOM_LEFT, BOTTOM_RIGHT, TOP_RIGHT = [0, 0], [1, 0], [1, 1]


def rect(corner, x, y_top, width, height):
    """A rectangle given as at the reference size (x from the left, y from the top), anchored to
    `corner` so that wider or narrower screens move it with that corner."""
    ax, ay = corner
    left = x - 1280 * ax
    bottom_from_anchor = (720 - y_top - height) - 720 * ay
    return {"type": "RectTransform", "anchorMin": corner, "anchorMax": corner, "pivot": [0, 0],
            "sizeDelta": [width, height], "anchoredPosition": [left, bottom_from_anchor]}


def face(icon=None, label=None, size=34):
    """What a button shows: an icon or a short label, letting pointers through to the button."""
    stretch = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-24, -24]}
    if icon:
        return {"name": "Icon", "components": [stretch, {"type": "Image", "sprite": ICONS + icon + ".png",
                                                         "color": ICON, "raycastTarget": False}]}
    return {"name": "Label", "components": [stretch, {
        "type": "Text", "text": label, "fontSize": size, "color": ICON, "alignment": "MiddleCenter", "bold": True,
        "outline": True, "effectColor": [0, 0, 0, 0.6], "effectDistance": [2, -2]}]}


def button(name, action, placement, fill=FILL, icon=None, label=None, size=34):
    return {"name": name, "components": [
        placement,
        {"type": "Image", "sprite": BACKGROUND, "imageType": "Sliced", "border": [16, 16, 16, 16], "color": fill},
        # The engine button gives the pressed look and carries the click calls of the actions.
        {"type": "Button"},
        {"type": "UIButton", "buttonAction": action}],
        "children": [face(icon, label, size)]}


def shared_buttons():
    """Respawn, switch camera and pause: the same in both layouts."""
    return [
        button("Switch Camera", "SwitchCamera", rect(TOP_RIGHT, 1170, 125, 110, 110), icon="Camera"),
        button("Respawn", "Respawn", rect(TOP_RIGHT, 1170, 250, 110, 110), icon="Respawn"),
        button("Pause", "Pause", rect(TOP_RIGHT, 1170, 0, 110, 110), icon="Pause"),
    ]


def touch_layout():
    return {"name": "Touch", "active": False, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
        button("Steer Left", "SteerLeft", rect(BOTTOM_LEFT, 16, 490, 170, 214), icon="ArrowLeft"),
        button("Steer Right", "SteerRight", rect(BOTTOM_LEFT, 200, 490, 170, 214), icon="ArrowRight"),
        button("Accelerate", "Accelerate", rect(BOTTOM_RIGHT, 1120, 444, 144, 260), ACCELERATE_FILL, label="GO", size=40),
        button("Brake", "Brake", rect(BOTTOM_RIGHT, 880, 560, 230, 144), BRAKE_FILL, label="BRAKE"),
        button("Nitro", "Nitro", rect(BOTTOM_RIGHT, 880, 432, 110, 114), NITRO_FILL, label="NITRO", size=26),
        button("Handbrake", "Handbrake", rect(BOTTOM_RIGHT, 1000, 432, 110, 114), label="HAND\nBRAKE", size=24),
        *shared_buttons(),
    ]}


def tilt_layout():
    """Steering by tilting the phone: the brake moves to the left thumb."""
    return {"name": "Tilt", "active": False, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
        button("Brake", "Brake", rect(BOTTOM_LEFT, 16, 476, 200, 228), BRAKE_FILL, label="BRAKE"),
        button("Accelerate", "Accelerate", rect(BOTTOM_RIGHT, 1084, 444, 180, 260), ACCELERATE_FILL, label="GO", size=40),
        button("Nitro", "Nitro", rect(BOTTOM_RIGHT, 950, 590, 120, 114), NITRO_FILL, label="NITRO", size=26),
        button("Handbrake", "Handbrake", rect(BOTTOM_RIGHT, 950, 462, 120, 114), label="HAND\nBRAKE", size=24),
        *shared_buttons(),
    ]}


def mobile_controls():
    """The object holding the touch and tilt layouts, placed inside the HUD's race panel."""
    path = "HUD/Race Panel/Mobile Controls"
    return {"name": "Mobile Controls", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "MobileControlManager", "touchPanel": path + "/Touch", "tiltPanel": path + "/Tilt"}],
        "children": [touch_layout(), tilt_layout()]}


def input_objects():
    """Root objects of the race scene for player input: the binding record with its default
    keys, axes and controller buttons, and the event system that turns fingers and the mouse
    into button presses."""
    return [
        {"name": "InputManager", "components": [{"type": "InputManager"}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    ]
