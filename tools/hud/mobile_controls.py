"""The on-screen driving controls of the race scene and the scene's input bindings."""


def mobile_controls():
    """The object holding the touch and tilt layouts, placed inside the HUD's race panel."""
    return {"name": "Mobile Controls"}


def input_objects():
    """Root objects of the race scene for player input."""
    return []
