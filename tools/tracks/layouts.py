"""The centre lines of the race scene's four track layouts.

Each layout is a list of turtle segments driven from the start line, heading along +z:
  ("S", length)              a straight, metres
  ("R", radius, degrees)     a bend to the right (positive degrees) or left (negative)
The signed bend angles of a closed layout add up to 360 (a clockwise lap). Whatever small gap
is left where the lap meets its start is spread evenly along the lap, so designers can write
round numbers.
"""

import math

AUTO = "auto"  # a straight whose length closes the lap

# Where the finish line stands, in metres along the first straight: far enough in that the grid
# behind it stays on the straight.
START_OFFSET = 110

LAYOUTS = {
    # Fast, oval-like: two long straights, two wide constant bends and a kink on the back.
    "Speedway": [
        ("S", 360), ("R", 110, 180),
        ("S", 54), ("R", 260, -14), ("R", 260, 28), ("R", 260, -14), ("S", 54),
        ("R", 110, 180),
    ],
    # Technical: a switchback of two hairpins, a chicane, and short straights between corners.
    "Harbour": [
        ("S", AUTO), ("R", 35, 90), ("S", 110),
        ("R", 16, 180), ("S", 70), ("R", 16, -180),
        ("S", 80), ("R", 25, -45), ("R", 25, 90), ("R", 25, -45), ("S", 60),
        ("R", 40, 90), ("S", 120), ("R", 30, 45), ("R", 30, -45), ("S", 80),
        ("R", 25, 90), ("S", AUTO), ("R", 35, 90),
    ],
    # Long straights for the speed traps, joined by square corners and one jog.
    "Airfield": [
        ("S", AUTO), ("R", 45, 90), ("S", 160), ("R", 45, 90),
        ("S", 220), ("R", 60, -45), ("S", 60), ("R", 60, 45), ("S", 200),
        ("R", 45, 90), ("S", AUTO), ("R", 45, 90),
    ],
    # Wide sweeping bends to hold a drift through.
    "Canyon": [
        ("S", AUTO), ("R", 70, 120), ("R", 90, -80), ("R", 60, 150), ("S", 60),
        ("R", 80, -70), ("R", 55, 140), ("S", AUTO), ("R", 75, 100),
    ],
}

def raw_centre_line(segments, step=1.0):
    """Points every `step` metres and the end heading, before the closing correction."""
    x, z, heading = 0.0, 0.0, 0.0  # heading in radians, 0 = +z, positive turns toward +x
    points = [(x, z)]
    for seg in segments:
        if seg[0] == "S":
            n = max(1, int(round(seg[1] / step)))
            for _ in range(n):
                x += math.sin(heading) * seg[1] / n
                z += math.cos(heading) * seg[1] / n
                points.append((x, z))
        else:
            radius, degrees = seg[1], seg[2]
            angle = math.radians(degrees)
            n = max(2, int(round(abs(angle) * radius / step)))
            for _ in range(n):
                d = angle / n
                chord = 2 * radius * math.sin(abs(d) / 2)
                mid = heading + d / 2
                x += math.sin(mid) * chord
                z += math.cos(mid) * chord
                heading += d
                points.append((x, z))
    return points, heading


def solve_auto(segments):
    """Replaces the two AUTO straights by the lengths that bring the lap back to its start."""
    autos = [k for k, seg in enumerate(segments) if seg[0] == "S" and seg[1] == AUTO]
    if not autos:
        return segments
    if len(autos) != 2:
        raise ValueError("a layout closes through exactly two AUTO straights")
    trial = [("S", 0.0) if k in autos else seg for k, seg in enumerate(segments)]
    points, _ = raw_centre_line(trial)
    gap = (points[-1][0] - points[0][0], points[-1][1] - points[0][1])
    headings = [heading_before(trial, k) for k in autos]
    d1 = (math.sin(headings[0]), math.cos(headings[0]))
    d2 = (math.sin(headings[1]), math.cos(headings[1]))
    det = d1[0] * d2[1] - d1[1] * d2[0]
    if abs(det) < 1e-6:
        raise ValueError("the two AUTO straights are parallel")
    # L1 d1 + L2 d2 = -gap
    l1 = (-gap[0] * d2[1] + gap[1] * d2[0]) / det
    l2 = (-gap[1] * d1[0] + gap[0] * d1[1]) / det
    if l1 < 0 or l2 < 0:
        raise ValueError(f"closing the lap needs straights of {l1:.0f} m and {l2:.0f} m")
    solved = list(segments)
    solved[autos[0]] = ("S", l1)
    solved[autos[1]] = ("S", l2)
    return solved


def heading_before(segments, index):
    heading = 0.0
    for seg in segments[:index]:
        if seg[0] == "R":
            heading += math.radians(seg[2])
    return heading


def centre_line(segments, step=1.0):
    """A closed centre line: points every ~step metres, the last one equal to the first."""
    points, heading = raw_centre_line(solve_auto(segments), step)
    turned = math.degrees(heading)
    if abs(turned - 360) > 1e-6:
        raise ValueError(f"the bends add up to {turned:.1f} degrees, not 360")
    gap_x, gap_z = points[-1][0] - points[0][0], points[-1][1] - points[0][1]
    n = len(points) - 1
    closed = [(px - gap_x * k / n, pz - gap_z * k / n) for k, (px, pz) in enumerate(points)]
    return closed, math.hypot(gap_x, gap_z)


def lap(segments, step=1.0):
    """The closed centre line starting at the finish line, which stands at the origin facing +z."""
    points, _ = centre_line(segments, step)
    ring = points[:-1]
    travelled, start = 0.0, 0
    while travelled < START_OFFSET and start + 1 < len(ring):
        travelled += math.dist(ring[start], ring[start + 1])
        start += 1
    ox, oz = ring[start]
    rotated = [(x - ox, z - oz) for x, z in ring[start:] + ring[:start]]
    return rotated + [rotated[0]]


def length(points):
    return sum(math.dist(points[k], points[k + 1]) for k in range(len(points) - 1))
