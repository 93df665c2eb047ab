"""What the race manager needs to label and point out the racers it spawns."""


def race_manager_fields():
    """Fields merged into the race scene's RaceManager entry."""
    return {}
