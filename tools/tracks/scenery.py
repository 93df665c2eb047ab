"""Scenery along each track layout: what stands beside the road."""


def scenery(name, centre):
    """Object entries added to the layout `name` (centre line `centre`, a closed list of (x, z))."""
    return []
