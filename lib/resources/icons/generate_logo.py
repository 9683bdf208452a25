#!/usr/bin/env python3
"""Draws the application's logo, vp_logo_tran.png: a round blue badge with a white "V" on a
transparent background. Only the standard library is used; run it again after changing the
shapes or colours below:

    python3 lib/resources/icons/generate_logo.py lib/resources/icons/vp_logo_tran.png
"""
import math
import sys

from png_canvas import png, render

SIZE = 300  # pixels; the sign-in pages show it at 150 by 150, so it stays sharp at 2x
SAMPLES = 4  # per axis and pixel, for smooth edges

TOP = (0x29, 0xB6, 0xFF)  # badge gradient, top
BOTTOM = (0x0B, 0x6F, 0xC0)  # badge gradient, bottom
MARK = (0xFF, 0xFF, 0xFF)

BADGE_RADIUS = 0.47
STROKE = 0.12  # width of the V's strokes
V_LEFT = (0.31, 0.30)
V_RIGHT = (0.69, 0.30)
V_TIP = (0.50, 0.71)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def sample(x, y):
    """Colour and opacity at (x, y) in unit coordinates."""
    if math.hypot(x - 0.5, y - 0.5) > BADGE_RADIUS:
        return None
    if min(segment_distance(x, y, *V_LEFT, *V_TIP), segment_distance(x, y, *V_RIGHT, *V_TIP)) <= STROKE / 2:
        return MARK
    t = (y - (0.5 - BADGE_RADIUS)) / (2 * BADGE_RADIUS)
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "vp_logo_tran.png", "wb") as out:
        out.write(png(render(SIZE, SAMPLES, sample), SIZE))
