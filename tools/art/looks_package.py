"""The game's icon for the desktop menu: the astronaut jetting up away from the
black hole on a rounded tile of deep space. The build renders it to PNGs."""

import random

from registry import look
from svgkit import OUT, BG1, BG2, CYAN, group, rounded_rect_d, num
from parts import astronaut, black_hole, starfield, sparkle
from looks_boot import jet_flame

S = 256


@look("ikonka", S, S, note="The icon of the installed game (desktop menu, software centres); not drawn in play.")
def ikonka(s):
    rng = random.Random(21)
    m, r = 10, 52
    tile = s.linear(0, m, 0, S - m, [(0, "#070a24"), (0.55, BG1), (1, BG2)])
    s.path(rounded_rect_d(m, m, S - 2 * m, S - 2 * m, r), fill=tile)
    starfield(s, rng, m + 14, m + 14, S - 2 * m - 28, S - 2 * m - 90, small=26, medium=6, big=0, alpha=0.9)
    sparkle(s, 58, 62, 7, CYAN, 0.9)
    sparkle(s, 200, 48, 5, "#ffffff", 0.8)
    # the black hole below, the astronaut escaping it
    with group(s, f"translate({S / 2},{S - m - 58}) scale(0.25)"):
        black_hole(s, rot=20, dust=False, seed=5)
    with group(s, f"translate({num(S / 2 + 6)},104) rotate(-10) scale(1.18)"):
        jet_flame(s, -32, 38, 70, 20)
        astronaut(s, wave=True)
    s.path(rounded_rect_d(m, m, S - 2 * m, S - 2 * m, r), fill="none", stroke=OUT, stroke_width=6)
    s.path(rounded_rect_d(m + 6, m + 6, S - 2 * m - 12, S - 2 * m - 12, r - 6), fill="none", stroke=CYAN,
           stroke_width=3, stroke_opacity=0.7)
