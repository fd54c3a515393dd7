"""Looks of the settings screen (also the tournament menu's backdrop): the
backdrop, the row labels in neon Cyrillic, the on/off switches, the colour
button's picture and the frame behind it."""

import random

import parts
from registry import look
from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED,
                    group, polar, poly_d, rounded_rect_d, ring_sector_pts, mix, darker, num)
from parts import starfield, nebula, frame_glow, backdrop, tile, look_colour, neon_word
from planets import PLANETS

W, H = 600, 1200

# Cyrillic strokes in the neon letters' 60 x 100 cell, for the labels.
parts.LETTERS.update({
    "М": [[(4, 100), (4, 0), (30, 62), (56, 0), (56, 100)]],
    "У": [[(2, 0), (30, 60)], [(58, 0), (14, 100)]],
    "З": [[(6, 12), (20, 0), (42, 0), (54, 12), (54, 36), (40, 48), (24, 48)],
          [(40, 48), (56, 62), (56, 86), (42, 100), (18, 100), (4, 88)]],
    "Ы": [[(4, 0), (4, 100), (28, 100), (40, 88), (40, 64), (28, 52), (4, 52)], [(56, 0), (56, 100)]],
    "К": [[(6, 0), (6, 100)], [(54, 0), (6, 58)], [(22, 40), (56, 100)]],
    "А": [[(0, 100), (30, 0), (60, 100)], [(11, 64), (49, 64)]],
    "В": [[(6, 50), (6, 0), (36, 0), (50, 12), (50, 36), (38, 50), (6, 50), (6, 100), (40, 100), (54, 88),
           (54, 62), (40, 50)]],
    "Е": [[(56, 0), (4, 0), (4, 100), (56, 100)], [(4, 50), (44, 50)]],
    "Ц": [[(6, 0), (6, 92), (50, 92), (50, 0)], [(50, 92), (60, 92), (60, 112)]],
    "Т": [[(0, 0), (60, 0)], [(30, 0), (30, 100)]],
})

# The flash colours in the table's order, as the wheel of colours around the colour button.
FLASH = ["#00ffff", "#ff0000", "#00ff00", "#0000ff", "#ff00ff", "#ffa040", "#ffff00"]


# -- backdrop ----------------------------------------------------------------

@look("sprmenuturnira", 600, 1200,
      note="Backdrop of the settings and the tournament menu: a violet nebula over a planet's rim.")
def sprmenuturnira(s):
    rng = random.Random(71)
    backdrop(s, 0, W, H, [(0, "#070a24"), (0.5, BG1), (1, BG2)])
    frame_glow(s, 0, W, H, 460, 260, 300, 240, "#6a2aa0", 0.35)
    frame_glow(s, 0, W, H, 120, 760, 260, 320, "#2b5fd0", 0.22)
    nebula(s, rng, 300, 520, 260, [MAGENTA, "#6a2aa0", CYAN], alpha=0.12, blobs=9)
    starfield(s, rng, 0, 0, W, H, small=200, medium=34, big=7)
    # a planet's rim across the bottom, lit from above
    s.glow(300, 1420, 520, CYAN, 0.35, mid=0.75)
    rim = s.linear(0, 1000, 0, 1200, [(0, "#3a2a8a"), (1, "#120c30")])
    s.ellipse(300, 1480, 560, 420, fill=rim, stroke=OUT, stroke_width=5)
    s.path("M-20 1085 Q300 1030 620 1085", stroke=CYAN, stroke_width=4, stroke_opacity=0.55, fill="none")
    for x, y, r in ((120, 1130, 26), (420, 1110, 18), (520, 1160, 30), (260, 1170, 14)):
        s.ellipse(x, y, r, r * 0.45, fill="#0e0a28", fill_opacity=0.6)
    # a small moon high up
    with group(s, "translate(500,150) scale(0.28)"):
        PLANETS[8](s)


# -- row labels --------------------------------------------------------------

def label(s, word, col):
    w, h = 250, 110
    s.glow(w / 2, h / 2, w * 0.55, col, 0.16, ry=h * 0.6)
    face = s.linear(0, 0, 0, h, [(0, "#241a52"), (1, "#100c2c")])
    s.path(rounded_rect_d(6, 10, w - 12, h - 20, 26), fill=face, fill_opacity=0.9, stroke=OUT, stroke_width=5)
    s.path(rounded_rect_d(11, 15, w - 22, h - 30, 21), fill="none", stroke=col, stroke_width=3, stroke_opacity=0.7)
    cell_w, cell_h, gap = 26, 44, 9
    total = len(word) * cell_w + (len(word) - 1) * gap
    neon_word(s, word, (w - total) / 2, (h - cell_h) / 2 - 2, cell_w, cell_h, gap, [col], width=6)


@look("sprmuz", 250, 110, note="Settings row label: music (neon letters).")
def sprmuz(s):
    label(s, "МУЗЫКА", CYAN)


@look("sprzvuk", 250, 110, note="Settings row label: sound effects (neon letters).")
def sprzvuk(s):
    label(s, "ЗВУК", MAGENTA)


@look("spro2", 250, 110, note="Settings row label: colour of the jet flash (neon letters).")
def spro2(s):
    label(s, "ЦВЕТ", YELLOW)


# -- the switches ------------------------------------------------------------

def speaker(s, x, y, k, col, on, pressed):
    c = look_colour(col, pressed)
    body = look_colour("#e6ecf8", pressed)
    s.glow(x, y, 48 * k, c, 0.3)
    cone = [(x - 30 * k, y - 12 * k), (x - 14 * k, y - 12 * k), (x + 6 * k, y - 30 * k), (x + 6 * k, y + 30 * k),
            (x - 14 * k, y + 12 * k), (x - 30 * k, y + 12 * k)]
    s.path(poly_d(cone), fill=body, stroke=OUT, stroke_width=4.5, stroke_linejoin="round")
    s.rect(x - 27 * k, y - 8 * k, 10 * k, 16 * k, rx=2, fill=look_colour(BG2, pressed))
    if on:
        for r in (16, 28):
            d = (f"M{num(x + 14 * k)} {num(y - r * k)} Q{num(x + (14 + r * 0.75) * k)} {num(y)} "
                 f"{num(x + 14 * k)} {num(y + r * k)}")
            s.path(d, stroke=OUT, stroke_width=11 * k, fill="none", stroke_linecap="round")
            s.path(d, stroke=c, stroke_width=5.5 * k, fill="none", stroke_linecap="round")
    else:
        for a, b in (((18, -14), (40, 14)), ((40, -14), (18, 14))):
            p = [(x + a[0] * k, y + a[1] * k), (x + b[0] * k, y + b[1] * k)]
            s.line(p, stroke=OUT, stroke_width=12 * k, stroke_linecap="round")
            s.line(p, stroke=c, stroke_width=6 * k, stroke_linecap="round")


for _suffix, _on, _pressed in (("on", True, False), ("off", False, False), ("on1", True, True),
                               ("off1", False, True)):
    def _reg(suffix=_suffix, on=_on, pressed=_pressed):
        col = GREEN if on else RED
        what = ("on" if on else "off") + (", pressed" if pressed else "")

        @look(f"sprbuttzvuk{suffix}", 150, 150, shape="box", note=f"Music and sound switch: {what}.")
        def draw(s):
            cx, cy = tile(s, 150, 150, col, pressed=pressed)
            speaker(s, cx - 4, cy, 1.0, col, on, pressed)
            s.circle(126, 26 + (6 if pressed else 0), 8, fill=look_colour(col, pressed), stroke=OUT, stroke_width=3)
    _reg()


# -- the colour button -------------------------------------------------------

@look("buttoncolorspr", 140, 140, shape="circle", radius=62,
      note="Colour button: a jet flash burst in white and greys, tinted in the chosen flash colour.")
def buttoncolorspr(s):
    c = 70
    s.glow(c, c, 70, "#ffffff", 0.5, mid=0.5)
    outer = [polar(c, c, 58 if i % 2 == 0 else 34, -90 + i * 22.5) for i in range(16)]
    s.path(poly_d(outer), fill="#d8d8d8", stroke=OUT, stroke_width=4.5, stroke_linejoin="round")
    inner = [polar(c, c, 38 if i % 2 == 0 else 22, -78 + i * 30) for i in range(12)]
    s.path(poly_d(inner), fill="#f4f4f4", stroke=OUT, stroke_width=2.5, stroke_linejoin="round")
    s.circle(c, c, 14, fill="#ffffff", stroke="#bdbdbd", stroke_width=2)
    s.path(f"M{c - 24} {c - 30} Q{c - 12} {c - 44} {c + 4} {c - 44}", stroke="#ffffff", stroke_width=4,
           fill="none", stroke_linecap="round", stroke_opacity=0.9)


@look("sprbuttcolor", 200, 200,
      note="Behind the colour button: a dark dish ringed by the seven flash colours in their order.")
def sprbuttcolor(s):
    c = 100
    s.glow(c, c, 100, MAGENTA, 0.2, mid=0.7)
    s.circle(c, c, 92, fill=OUT)
    n = len(FLASH)
    for i, col in enumerate(FLASH):
        a0 = -90 + i * 360 / n + 3
        s.path(poly_d(ring_sector_pts(c, c, 76, 90, a0, a0 + 360 / n - 6, 10)), fill=col, fill_opacity=0.9)
    dish = s.radial(c - 20, c - 24, 90, [(0, "#3a2e78"), (1, BG0)])
    s.circle(c, c, 72, fill=dish, stroke=OUT, stroke_width=4)
    # a pale halo, so that the darker flash colours still stand out on the dish
    s.glow(c, c, 68, "#dcd6ff", 0.55, mid=0.55)
    s.circle(c, c, 66, fill="none", stroke="#ffffff", stroke_width=2, stroke_opacity=0.15)
