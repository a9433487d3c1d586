#!/usr/bin/env python3
"""Writes the shipped track shapes to content/tracks/ as cubic Bezier splines.

Each shape is drawn as a dense line (straight runs with rounded corners, or a formula),
resampled at an even spacing and turned into Bezier segments through those points
(Catmull-Rom tangents), so that a maker can change a shape by changing a few numbers here.
Look at the result with `trackpreview --sheet tracks.png` before shipping a change.

World units: the screen shows x -5.4..5.4 and y -9.6..9.6; the cannon stands at (0, -7.68),
or at (0, 0) in the centred mode. Tracks begin just off the screen so the chain rolls in.
"""
import json
import math
import os
import sys

KNOT_SPACING = 0.55


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def rounded(corners, radius, step=0.05):
    """A line through `corners` whose inner corners are replaced by circular arcs of `radius`
    (smaller where a leg is too short for it)."""
    pts = [corners[0]]
    for i in range(1, len(corners) - 1):
        p0, p1, p2 = corners[i - 1], corners[i], corners[i + 1]
        d0 = (p1[0] - p0[0], p1[1] - p0[1])
        d1 = (p2[0] - p1[0], p2[1] - p1[1])
        l0, l1 = math.hypot(*d0), math.hypot(*d1)
        u0, u1 = (d0[0] / l0, d0[1] / l0), (d1[0] / l1, d1[1] / l1)
        turn = math.acos(max(-1.0, min(1.0, u0[0] * u1[0] + u0[1] * u1[1])))
        if turn < 1e-6:
            pts.append(p1)
            continue
        cut = min(radius * math.tan(turn / 2), l0 * 0.49, l1 * 0.49)
        r = cut / math.tan(turn / 2)
        a = (p1[0] - u0[0] * cut, p1[1] - u0[1] * cut)
        side = 1 if u0[0] * u1[1] - u0[1] * u1[0] > 0 else -1
        centre = (a[0] - side * u0[1] * r, a[1] + side * u0[0] * r)
        start = math.atan2(a[1] - centre[1], a[0] - centre[0])
        n = max(4, int(r * turn / step))
        for k in range(n + 1):
            ang = start + side * turn * k / n
            pts.append((centre[0] + r * math.cos(ang), centre[1] + r * math.sin(ang)))
    pts.append(corners[-1])
    return densify(pts, step)


def densify(pts, step=0.05):
    out = [pts[0]]
    for a, b in zip(pts, pts[1:]):
        n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) / step))
        for k in range(1, n + 1):
            out.append(lerp(a, b, k / n))
    return out


def curve(f, t0, t1, n=4000):
    return [f(t0 + (t1 - t0) * k / n) for k in range(n + 1)]


def lead_in(pts):
    """Prepends a straight run, along the line's start, from just off the screen."""
    a, b = pts[0], pts[5]
    d = (a[0] - b[0], a[1] - b[1])
    l = math.hypot(*d)
    u = (d[0] / l, d[1] / l)
    length = 0.0
    while abs(a[0] + u[0] * length) < 6.0 and abs(a[1] + u[1] * length) < 10.3:
        length += 0.05
    start = (a[0] + u[0] * length, a[1] + u[1] * length)
    return densify([start, a]) + pts[1:]


def resample(pts, spacing):
    cum = [0.0]
    for a, b in zip(pts, pts[1:]):
        cum.append(cum[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    total = cum[-1]
    n = max(2, round(total / spacing))
    out, j = [], 0
    for k in range(n + 1):
        s = total * k / n
        while j < len(cum) - 2 and cum[j + 1] < s:
            j += 1
        seg = cum[j + 1] - cum[j]
        t = 0 if seg <= 0 else (s - cum[j]) / seg
        out.append(lerp(pts[j], pts[j + 1], t))
    return out


def to_bezier(knots):
    pts = [knots[0]]
    for i in range(len(knots) - 1):
        p0 = knots[max(0, i - 1)]
        p1, p2 = knots[i], knots[i + 1]
        p3 = knots[min(len(knots) - 1, i + 2)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        pts += [c1, c2, p2]
    return [[round(x, 3), round(y, 3)] for x, y in pts]


def ease_bends(pts, min_radius=0.85, reach=0.45, rounds=4000):
    """Widens every bend tighter than `min_radius`: there the track's inner edge would fold
    into a crease, and neighbouring chain bubbles, one diameter apart along the track, would
    overlap. Points of a tight bend move toward their neighbours' middle until none is left;
    the ends stay where they are."""
    pts = resample(pts, 0.05)
    k = max(1, round(reach / 0.05))
    for _ in range(rounds):
        tight = []
        for i in range(k, len(pts) - k):
            a, p, c = pts[i - k], pts[i], pts[i + k]
            v1 = (p[0] - a[0], p[1] - a[1])
            v2 = (c[0] - p[0], c[1] - p[1])
            turn = abs(math.atan2(v1[0] * v2[1] - v1[1] * v2[0], v1[0] * v2[0] + v1[1] * v2[1]))
            if turn > 1e-9 and reach / turn < min_radius:
                tight.append(i)
        if not tight:
            break
        moved = list(pts)
        for i in tight:
            for j in range(max(1, i - k), min(len(pts) - 1, i + k + 1)):
                a, c = pts[j - 1], pts[j + 1]
                moved[j] = lerp(pts[j], lerp(a, c, 0.5), 0.5)
        pts = resample(moved, 0.05)
    return pts


def length(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


def keep_length(pts, target):
    """Lengthens the straight run in at the start by what easing the bends took off, so that
    the chain's head starts as far from the black hole as the shape says."""
    missing = target - length(pts)
    if missing <= 0:
        return pts
    a, b = pts[0], pts[5]
    d = (a[0] - b[0], a[1] - b[1])
    l = math.hypot(*d)
    start = (a[0] + d[0] / l * missing, a[1] + d[1] / l * missing)
    return densify([start, a]) + pts[1:]


# --- the shapes -------------------------------------------------------------------------

def serpentine(ys, half, amp=0.0, wavelength=2.2, stop=0.5):
    """Runs across the screen at each height in `ys`, joined by half circles on the sides,
    each run wobbling by `amp`; the last run stops `stop` of the way across."""
    pts = densify([(-6.6, ys[0]), (-half, ys[0])])
    for i, y in enumerate(ys):
        ltr = i % 2 == 0
        last = i + 1 == len(ys)

        def f(t, y=y, ltr=ltr):
            x = -half + 2 * half * t
            env = 1 - (x / half) ** 4
            return (x if ltr else -x, y + amp * env * math.sin(2 * math.pi * x / wavelength))
        pts += curve(f, 0, stop if last else 1, 800)
        if not last:
            r = (y - ys[i + 1]) / 2
            cx, cy = (half if ltr else -half), (y + ys[i + 1]) / 2
            side = 1 if ltr else -1
            pts += curve(lambda t: (cx + side * r * math.sin(t * math.pi), cy + r * math.cos(t * math.pi)), 0, 1,
                         400)
    return pts


def scurve():
    # Four sweeping passes joined by wide half circles; ends in the middle of the lowest pass.
    return serpentine([7.0, 3.8, 0.6, -2.6], 3.15, stop=0.55)


def spiral():
    # Two and a quarter turns inward about a point above the middle, stretched upright.
    cy, r0, r1, turns = 1.3, 4.8, 1.2, 2.2
    a0 = math.radians(160)

    def f(t):
        r = r0 + (r1 - r0) * t
        a = a0 - t * turns * 2 * math.pi
        return (r * math.cos(a), cy + 1.32 * r * math.sin(a))
    pts = curve(f, 0, 1)
    return lead_in(pts)


def zigzag():
    # The first pass runs under the HUD's goal circle no higher than the other tracks' top rows.
    c = [(-6.6, 7.5), (4.5, 6.4), (-4.5, 4.1), (4.5, 1.3), (-4.5, -1.5), (2.6, -4.2)]
    # Its levels were tuned on a track of this length; the run in makes up what the turns cut.
    return keep_length(rounded(c, 0.95), 32.7)


def loop():
    # Round the screen once and back to where it came in: the end nearly meets the start.
    cx, cy, a, b = 0.0, 0.6, 4.5, 6.6

    def f(t):
        ang = math.radians(112) + t * math.radians(312)
        return (cx + a * math.cos(ang), cy + b * math.sin(ang))
    pts = curve(f, 0, 1)
    return lead_in(pts)


def heart():
    # Over the left lobe, down into the notch, round the right lobe and the tip, and up the
    # left side to stop short of where it came in.
    sx, sy, oy, t0 = 0.28, 0.33, 1.4, 1.15

    def f(t):
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        return (-sx * x, oy + sy * y)
    pts = curve(f, t0, t0 - 2 * math.pi + 0.75)
    return lead_in(pts)


def wave():
    # Three rolling passes; the wobble hides bubbles behind crests.
    return serpentine([6.4, 2.4, -1.6], 2.75, amp=0.7, wavelength=3.0, stop=0.6)


def vortex():
    # For the centred cannon: a turn and a quarter inward round the middle, never near it.
    r_out, r_in, turns = (4.7, 6.7), (2.55, 3.5), 1.3
    a0 = math.radians(75)

    def f(t):
        rx = r_out[0] + (r_in[0] - r_out[0]) * t
        ry = r_out[1] + (r_in[1] - r_out[1]) * t
        a = a0 + t * turns * 2 * math.pi
        return (rx * math.cos(a), 0.5 + ry * math.sin(a))
    pts = curve(f, 0, 1)
    return lead_in(pts)


def meander():
    # Up and down in four columns joined by half circles; the turns at the bottom face the
    # cannon. The top turn stays clear of the HUD's goal circle.
    xs, top, bottom = [-3.9, -1.3, 1.3, 3.9], 6.0, -3.7
    r = (xs[1] - xs[0]) / 2
    pts = densify([(xs[0], 10.6), (xs[0], bottom)])
    for i in range(len(xs) - 1):
        down = i % 2 == 0
        cx, cy = (xs[i] + xs[i + 1]) / 2, bottom if down else top
        side = -1 if down else 1
        # From the column's end round to the next column, below or above the centre.
        pts += curve(lambda t, cx=cx, cy=cy, side=side: (cx - r * math.cos(t * math.pi),
                                                         cy + side * r * math.sin(t * math.pi)), 0, 1, 400)
        end = 3.6 if i + 2 == len(xs) else (top if down else bottom)
        pts += densify([(xs[i + 1], cy), (xs[i + 1], end)])
    return pts


SHAPES = {"scurve": scurve, "spiral": spiral, "zigzag": zigzag, "loop": loop, "heart": heart,
          "wave": wave, "vortex": vortex, "meander": meander}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content", "tracks")
    for name, shape in SHAPES.items():
        raw = shape()
        knots = resample(keep_length(ease_bends(raw), length(raw)), KNOT_SPACING)
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump({"bezier": to_bezier(knots)}, f, separators=(", ", ": "))
            f.write("\n")
        print(name, len(knots) - 1, "segments")


if __name__ == "__main__":
    main()
