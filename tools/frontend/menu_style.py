"""The menus' shared look: palette, type sizes, touch-target sizes and builders for the pieces every
menu screen is made of (pages, panels, big buttons, labels, sliders, the coin display).

Every menu canvas is laid out at the 1280x720 reference with matchWidthOrHeight 0.5, the same
as the race HUD, so a 19.5:9 phone (2340x1080) shows it at 1.66x with the canvas some 1410 units
wide: pin things to the edge or corner they belong to and keep the middle for what may shrink.
A button a thumb presses is at least TOUCH (110 units) on its shorter side.

Builders return level-data entries (dicts) for generators to put in a scene; they never write
files. Placements are RectTransform entries made by the placement helpers (x and y are offsets
from the anchor, y up, unless a helper says otherwise). Calls are what UI events run:
call("Menu Canvas", "MainMenu_Tarmaro", "settingon").

Signatures here are shared by every menu generator: add new functions or new keyword arguments
with defaults, never change what an existing one means.
"""

REFERENCE = [1280, 720]
MATCH = 0.5

# ---- palette ----------------------------------------------------------------------------------
# Colours are "#rrggbb" or [r, g, b, a] lists, as level data takes them.
BACKDROP = [0.03, 0.05, 0.11, 0.62]      # over the 3D scene behind a page
VEIL = [0.01, 0.02, 0.05, 0.86]           # behind a modal panel, keeps touches off the page
PANEL = [0.07, 0.10, 0.19, 0.92]          # a panel's face
PANEL_EDGE = [1, 1, 1, 0.10]              # the thin light rim round a panel
CARD = [0.12, 0.16, 0.28, 0.95]           # an element inside a panel (a profile picture, a slot)
PRIMARY = "#2f6fd6"                       # ordinary actions
GO = "#1f9d55"                            # the way forward: play, next, yes
DANGER = "#c0392b"                        # leaving, refusing: exit, no
NEUTRAL = "#44506b"                       # back, close, secondary
GOLD = "#ffc531"                          # coins, prices, titles
TEXT = "#ffffff"
TEXT_DIM = "#a9b4cc"
LOCKED = "#ff6b5a"                        # a lock badge, a warning line
OWNED = "#7dff7a"
OUTLINE = [0, 0, 0, 0.85]

# ---- type -------------------------------------------------------------------------------------
# Canvas units at the reference; the UI bakes DejaVu Sans (Bold) at 14..80 px, bold up to 160.
TITLE = 64
HEADING = 44
BUTTON = 38
BODY = 30
SMALL = 24

# ---- sizes ------------------------------------------------------------------------------------
TOUCH = 110           # the least side of anything a thumb presses
BUTTON_WIDTH = 380
BUTTON_HEIGHT = 120
ICON = 120            # round and square icon buttons (arrows, back, close)
MARGIN = 28           # from the screen edges
GAP = 24              # between neighbouring elements

ROUNDED = "textures/ui/RoundedBox.png"
CIRCLE = "textures/ui/Circle.png"
ROUNDED_BORDER = [16, 16, 16, 16]


# ---- placements -------------------------------------------------------------------------------

def rect(anchor, pivot, position, size, anchor_max=None):
    """Pinned at `anchor` of the parent (stretched to `anchor_max` when given); `position` moves
    the pivot from the anchor, y up."""
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(position), "sizeDelta": list(size)}


def full(inset=0):
    """The parent's whole rectangle, `inset` units in from every side."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 0], "sizeDelta": [-2 * inset, -2 * inset]}


def centre(x, y, w, h):
    """Offsets from the middle of the parent, y up."""
    return rect([0.5, 0.5], [0.5, 0.5], [x, y], [w, h])


def top_left(x, y, w, h):
    """x in from the left edge, y down from the top edge."""
    return rect([0, 1], [0, 1], [x, -y], [w, h])


def top_right(x, y, w, h):
    """x in from the right edge, y down from the top edge."""
    return rect([1, 1], [1, 1], [-x, -y], [w, h])


def top_centre(y, w, h, x=0):
    """y down from the top edge, x from the middle."""
    return rect([0.5, 1], [0.5, 1], [x, -y], [w, h])


def bottom_left(x, y, w, h):
    """x in from the left edge, y up from the bottom edge."""
    return rect([0, 0], [0, 0], [x, y], [w, h])


def bottom_right(x, y, w, h):
    """x in from the right edge, y up from the bottom edge."""
    return rect([1, 0], [1, 0], [-x, y], [w, h])


def bottom_centre(y, w, h, x=0):
    """y up from the bottom edge, x from the middle."""
    return rect([0.5, 0], [0.5, 0], [x, y], [w, h])


def left_centre(x, y, w, h):
    """x in from the left edge, y from the middle."""
    return rect([0, 0.5], [0, 0.5], [x, y], [w, h])


def right_centre(x, y, w, h):
    """x in from the right edge, y from the middle."""
    return rect([1, 0.5], [1, 0.5], [-x, y], [w, h])


# ---- calls ------------------------------------------------------------------------------------

def call(target, component, method, argument=None):
    """One call of a UI event: `method` of the `component` on the object at path `target`.
    `argument`: None, an int, a float, a bool, a str, or "dynamic" for the element's own value
    (a slider's value, a text field's text)."""
    entry = {"target": target, "component": component, "method": method}
    if argument == "dynamic":
        entry["argument"] = "Dynamic"
    elif isinstance(argument, bool):
        entry.update({"argument": "Bool", "boolValue": argument})
    elif isinstance(argument, int):
        entry.update({"argument": "Int", "intValue": argument})
    elif isinstance(argument, float):
        entry.update({"argument": "Float", "floatValue": argument})
    elif isinstance(argument, str):
        entry.update({"argument": "String", "stringValue": argument})
    return entry


def calls_of(calls):
    """A single call or a list of them, as a list."""
    if calls is None:
        return []
    return [calls] if isinstance(calls, dict) else list(calls)


# ---- elements ---------------------------------------------------------------------------------

def _entry(name, components, children=None, active=True):
    entry = {"name": name, "components": components}
    if not active:
        entry["active"] = False
    if children:
        entry["children"] = children
    return entry


def canvas(name, children, components=(), sort_order=0):
    """A menu's root canvas at the reference resolution; `components` go on the root too (the
    screen's own component, so buttons can call it at path `name`)."""
    look = {"type": "Canvas", "referenceResolution": REFERENCE, "matchWidthOrHeight": MATCH}
    if sort_order:
        look["sortOrder"] = sort_order
    return _entry(name, [look, *components], children)


def event_system():
    """The scene's pointer reader; one per scene."""
    return {"name": "EventSystem", "components": [{"type": "EventSystem"}]}


def label(name, placement, value="", size=BODY, colour=TEXT, align="MiddleCenter", bold=True, outline=True,
          extra=None, active=True, shrink_to=None):
    """A text, outlined so it reads over the 3D scene; with `shrink_to`, a line too wide for its
    box is drawn smaller, down to that size, before it wraps."""
    look = {"type": "Text", "text": value, "fontSize": size, "color": colour, "alignment": align, "bold": bold}
    if shrink_to:
        look["minFontSize"] = shrink_to
    if outline:
        look.update({"outline": True, "effectColor": OUTLINE, "effectDistance": [2, -2]})
    return _entry(name, [placement, look, *(extra or [])], active=active)


def image(name, placement, colour, sprite="", sliced=False, touchable=False, extra=None, children=None,
          active=True):
    """A picture or a plain rectangle; lets touches through unless `touchable`."""
    look = {"type": "Image", "color": colour, "raycastTarget": touchable}
    if sprite:
        look["sprite"] = sprite
    if sliced:
        look.update({"imageType": "Sliced", "border": ROUNDED_BORDER})
    return _entry(name, [placement, look, *(extra or [])], children, active)


def panel(name, placement, children=None, colour=PANEL, active=True, extra=None):
    """A rounded panel with a faint light rim; it takes the touches that land on it."""
    rim = image("Rim", full(-2), PANEL_EDGE, ROUNDED, sliced=True)
    look = {"type": "Image", "color": colour, "sprite": ROUNDED, "imageType": "Sliced", "border": ROUNDED_BORDER}
    return _entry(name, [placement, look, *(extra or [])], [rim, *(children or [])], active)


def page(name, children=None, active=True, backdrop=BACKDROP, extra=None):
    """A full-screen page of a menu over a tint of the 3D scene behind it."""
    look = {"type": "Image", "color": backdrop, "raycastTarget": False}
    return _entry(name, [full(), look, *(extra or [])], children, active)


def modal(name, children=None, active=False, veil=VEIL, extra=None):
    """A full-screen veil that keeps touches off the page under it, for dialogs and prompts."""
    look = {"type": "Image", "color": veil}
    return _entry(name, [full(), look, *(extra or [])], children, active)


def _button(name, placement, look, calls, interactable, children, active, extra):
    control = {"type": "Button", "onClick": calls_of(calls), "normalColor": [1, 1, 1, 1],
               "pressedColor": [0.72, 0.72, 0.72, 1], "disabledColor": [0.55, 0.55, 0.55, 0.6]}
    if not interactable:
        control["interactable"] = False
    return _entry(name, [placement, look, control, *(extra or [])], children, active)


def big_button(name, placement, caption, calls, colour=PRIMARY, size=BUTTON, interactable=True, active=True,
               extra=None, children=None):
    """A rounded button with a centred caption (its child "Label"); at least TOUCH tall."""
    look = {"type": "Image", "sprite": ROUNDED, "imageType": "Sliced", "border": ROUNDED_BORDER, "color": colour}
    caption_label = label("Label", full(8), caption, size)
    return _button(name, placement, look, calls, interactable, [caption_label, *(children or [])], active, extra)


def round_button(name, placement, glyph, calls, colour=NEUTRAL, size=56, interactable=True, active=True,
                 extra=None, icon=None):
    """A round icon button showing one glyph (arrows and the like) in its child "Label", or with
    `icon` (a white sprite) a picture in its child "Icon"."""
    look = {"type": "Image", "sprite": CIRCLE, "color": colour}
    inside = image("Icon", full(placement["sizeDelta"][1] * 0.22), TEXT, icon) if icon else label("Label", full(), glyph,
                                                                                                   size)
    return _button(name, placement, look, calls, interactable, [inside], active, extra)


def picture_button(name, placement, calls, colour=CARD, sprite=ROUNDED, children=None, active=True, extra=None):
    """A button whose look is a picture (or a coloured card) with whatever children it shows."""
    look = {"type": "Image", "color": colour, "sprite": sprite}
    if sprite == ROUNDED:
        look.update({"imageType": "Sliced", "border": ROUNDED_BORDER})
    return _button(name, placement, look, calls, True, children, active, extra)


def icon(name, placement, sprite, colour=TEXT, active=True):
    """A white sprite (an icon) tinted `colour`; touches pass through."""
    return image(name, placement, colour, sprite, active=active)


def back_button(name, calls, caption="BACK"):
    """The screen's back button, top left where every menu screen keeps it."""
    return big_button(name, top_left(MARGIN, MARGIN, 200, TOUCH), "\u2190 " + caption, calls, NEUTRAL, size=34)


def title(name, value, y=MARGIN, width=760, size=TITLE, colour=GOLD):
    """The screen's title, top centre."""
    return label(name, top_centre(y, width, size + 30), value, size, colour)


def coin_display(name, placement, value="0"):
    """The coin counter: a gold coin and the amount (its child "Amount", the text to wire)."""
    h = placement["sizeDelta"][1]
    disc = h - 20
    coin = image("Coin", left_centre(10, 0, disc, disc), GOLD, CIRCLE,
                 children=[label("Mark", full(), "$", int(disc * 0.62), "#7a5200", outline=False)])
    amount = label("Amount", rect([0, 0], [0, 0.5], [disc + 24, 0], [-(disc + 36), 0], anchor_max=[1, 1]), value,
                   int(h * 0.52), GOLD, align="MiddleLeft")
    return image(name, placement, [0, 0, 0, 0.55], ROUNDED, sliced=True, children=[coin, amount])


def leaf(path):
    """The object name at the end of an object path."""
    return path.rsplit("/", 1)[-1]


def slider(path, placement, value, calls, colour=GOLD):
    """A horizontal 0..1 slider at object path `path`: a track, its fill (child "Fill Area/Fill")
    and a big round handle (child "Handle Slide Area/Handle"). Its whole height takes touches."""
    knob = round(placement["sizeDelta"][1] * 0.72)
    track = image("Track", rect([0, 0.5], [0.5, 0.5], [0, 0], [-knob / 2, 18], anchor_max=[1, 0.5]),
                  [1, 1, 1, 0.18], ROUNDED, sliced=True)
    fill_area = _entry("Fill Area", [rect([0, 0.5], [0.5, 0.5], [0, 0], [-knob / 2, 18], anchor_max=[1, 0.5])], [
        image("Fill", full(), colour, ROUNDED, sliced=True)])
    handle_area = _entry("Handle Slide Area", [rect([0, 0], [0.5, 0.5], [0, 0], [-knob, 0], anchor_max=[1, 1])], [
        image("Handle", rect([0, 0.5], [0.5, 0.5], [0, 0], [knob, knob]), TEXT, CIRCLE)])
    control = {"type": "Slider", "fillRect": f"{path}/Fill Area/Fill", "handleRect": f"{path}/Handle Slide Area/Handle",
               "value": value, "onValueChanged": calls_of(calls)}
    hit = {"type": "Image", "color": [0, 0, 0, 0], "raycastTarget": True}
    return _entry(leaf(path), [placement, hit, control], [track, fill_area, handle_area])


def input_field(path, placement, placeholder="", limit=16, calls_end_edit=None, size=BODY):
    """A one-line text field at object path `path` (its text in child "Text", the hint in
    "Placeholder")."""
    control = {"type": "InputField", "textComponent": f"{path}/Text", "placeholder": f"{path}/Placeholder",
               "characterLimit": limit, "onEndEdit": calls_of(calls_end_edit)}
    look = {"type": "Image", "color": [1, 1, 1, 0.95], "sprite": ROUNDED, "imageType": "Sliced",
            "border": ROUNDED_BORDER}
    return _entry(leaf(path), [placement, look, control], [
        label("Placeholder", full(18), placeholder, size, "#8a93a8", align="MiddleLeft", bold=False, outline=False),
        label("Text", full(18), "", size, "#141a2a", align="MiddleLeft", outline=False),
    ])
