"""Looks of the bonus shop: the backdrop with its description panel and row
strips, the balance frame, the four row icons, the info buttons, the price
buttons of three rows in their normal, pressed and unaffordable looks, and the
price tag of the row that sells nothing yet."""

import random

import parts
from registry import look
from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE,
                    group, poly_d, rounded_rect_d, mix, darker, grey, num)
from parts import starfield, nebula, frame_glow, backdrop, tile, look_colour, neon_word
from looks_flight import icon_shield, icon_bomb, icon_clock
from looks_result import kryptonite

W, H = 600, 1200
ROW_Y = [470, 620, 770, 920]
ROW_COLOURS = [CYAN, ORANGE, GREEN, MAGENTA]

# Digits and the letters of the tag, in the neon letters' 60 x 100 cell.
parts.LETTERS.update({
    "0": [[(30, 0), (50, 10), (58, 30), (58, 70), (50, 90), (30, 100), (10, 90), (2, 70), (2, 30), (10, 10),
           (30, 0)]],
    "3": [[(4, 12), (18, 0), (42, 0), (54, 12), (54, 36), (40, 48), (24, 48)],
          [(40, 48), (56, 62), (56, 86), (42, 100), (18, 100), (4, 88)]],
    "5": [[(54, 0), (8, 0), (4, 46), (30, 40), (48, 46), (56, 62), (56, 84), (44, 98), (20, 100), (4, 90)]],
    "6": [[(50, 4), (30, 0), (12, 10), (4, 34), (4, 74), (14, 94), (32, 100), (48, 94), (56, 78), (54, 58),
           (42, 46), (26, 44), (10, 52), (4, 64)]],
    "С": [[(56, 14), (44, 2), (28, 0), (12, 8), (4, 30), (4, 70), (12, 92), (28, 100), (44, 98), (56, 86)]],
    "О": [[(30, 0), (50, 10), (58, 30), (58, 70), (50, 90), (30, 100), (10, 90), (2, 70), (2, 30), (10, 10),
           (30, 0)]],
    "Р": [[(6, 100), (6, 0), (38, 0), (52, 10), (56, 26), (52, 42), (38, 52), (6, 52)]],
})


def strip(s, y, h, col, alpha=0.85):
    """A rounded dark strip across the view with a coloured edge."""
    face = s.linear(0, y, 0, y + h, [(0, "#261b58"), (1, "#120d30")])
    s.path(rounded_rect_d(20, y, W - 40, h, 30), fill=face, fill_opacity=alpha, stroke=OUT, stroke_width=5)
    s.path(rounded_rect_d(26, y + 6, W - 52, h - 12, 25), fill="none", stroke=col, stroke_width=2.5,
           stroke_opacity=0.55)


@look("sprfonmagaz", 600, 1200, note="Shop backdrop: a market in space, a description panel and four row strips.")
def sprfonmagaz(s):
    rng = random.Random(61)
    backdrop(s, 0, W, H, [(0, "#0a0c2a"), (0.45, BG1), (1, "#160f3a")])
    frame_glow(s, 0, W, H, 100, 200, 260, 240, MAGENTA, 0.2)
    frame_glow(s, 0, W, H, 520, 900, 260, 360, CYAN, 0.14)
    nebula(s, rng, 320, 640, 260, ["#6a2aa0", MAGENTA, "#2b5fd0"], alpha=0.1, blobs=8)
    starfield(s, rng, 0, 0, W, H, small=180, medium=30, big=6)
    # the description panel
    strip(s, 165, 210, YELLOW, alpha=0.9)
    # the rows, each with a socket for its count at the right end
    for y, col in zip(ROW_Y, ROW_COLOURS):
        strip(s, y - 64, 128, col)
        s.circle(520, y, 40, fill="#0b0a22", fill_opacity=0.8, stroke=col, stroke_width=2.5, stroke_opacity=0.6)
    # a floor of light under the exit
    s.glow(300, 1150, 220, CYAN, 0.18, ry=70)


@look("sprramka3", 320, 110, note="Shop balance frame with a kryptonite crystal at its left end.")
def sprramka3(s):
    w, h = 320, 110
    s.glow(w / 2, h / 2, w * 0.55, GREEN, 0.18, ry=h * 0.6)
    face = s.linear(0, 0, 0, h, [(0, "#2c1f5e"), (1, "#140f36")])
    s.path(rounded_rect_d(6, 8, w - 12, h - 16, 30), fill=face, fill_opacity=0.94, stroke=OUT, stroke_width=5)
    s.path(rounded_rect_d(11, 13, w - 22, h - 26, 25), fill="none", stroke=GREEN, stroke_width=3.5)
    s.path(f"M40 20 H{w - 40}", stroke="#ffffff", stroke_width=3, stroke_opacity=0.2, stroke_linecap="round")
    kryptonite(s, 50, 56, 0.85)
    s.circle(w - 26, h / 2, 4, fill=GREEN, fill_opacity=0.8)


# -- row icons ---------------------------------------------------------------

def icon_soon(s, x, y, k, col):
    """A wrapped present with a question mark: the bonus still to come."""
    s.glow(x, y, 46 * k, col, 0.4)
    s.rect(x - 28 * k, y - 14 * k, 56 * k, 42 * k, rx=6, fill=darker(col, 0.2), stroke=OUT, stroke_width=4)
    s.rect(x - 32 * k, y - 26 * k, 64 * k, 16 * k, rx=5, fill=col, stroke=OUT, stroke_width=4)
    s.rect(x - 6 * k, y - 26 * k, 12 * k, 54 * k, fill=YELLOW, stroke=OUT, stroke_width=2.5)
    for sx in (-1, 1):
        s.path(f"M{num(x)} {num(y - 26 * k)} C{num(x + sx * 10 * k)} {num(y - 44 * k)} {num(x + sx * 26 * k)} "
               f"{num(y - 38 * k)} {num(x)} {num(y - 26 * k)}Z", fill=YELLOW, stroke=OUT, stroke_width=3)
    q = (f"M{num(x - 9 * k)} {num(y - 2 * k)} Q{num(x - 9 * k)} {num(y - 12 * k)} {num(x + 1 * k)} {num(y - 12 * k)} "
         f"Q{num(x + 11 * k)} {num(y - 12 * k)} {num(x + 11 * k)} {num(y - 3 * k)} Q{num(x + 11 * k)} "
         f"{num(y + 3 * k)} {num(x + 1 * k)} {num(y + 7 * k)} L{num(x + 1 * k)} {num(y + 11 * k)}")
    s.path(q, stroke=OUT, stroke_width=9 * k, fill="none", stroke_linecap="round", stroke_linejoin="round")
    s.path(q, stroke="#ffffff", stroke_width=4.5 * k, fill="none", stroke_linecap="round", stroke_linejoin="round")
    s.circle(x + 1 * k, y + 19 * k, 3.2 * k, fill="#ffffff", stroke=OUT, stroke_width=2)


for _i, (_icon, _col, _what) in enumerate(((icon_shield, CYAN, "shield"), (icon_bomb, ORANGE, "explosion"),
                                             (icon_clock, GREEN, "slow-down"), (icon_soon, MAGENTA, "still to come"))):
    def _reg(i=_i, icon=_icon, col=_col, what=_what):
        @look(f"shopbonus{i + 1}", 110, 110, note=f"Shop row {i + 1} icon: {what}.")
        def draw(s):
            cx, cy = tile(s, 110, 110, col)
            icon(s, cx + (4 if i == 2 else 0), cy, 0.78, col)
    _reg()


# -- info buttons ------------------------------------------------------------

def info_button(s, pressed):
    c, r = 45, 36
    dy = 4 if pressed else 0
    col = look_colour(YELLOW, pressed)
    s.circle(c, c + 5, r, fill=darker(YELLOW, 0.6), stroke=OUT, stroke_width=4)
    face = s.linear(0, c - r + dy, 0, c + r + dy, [(0, look_colour("#3a2a78", pressed)),
                                                   (1, look_colour(BG1, pressed))])
    s.circle(c, c + dy, r, fill=face, stroke=OUT, stroke_width=4)
    s.circle(c, c + dy, r - 6, fill="none", stroke=col, stroke_width=3)
    s.circle(c, c - 15 + dy, 5.5, fill=col, stroke=OUT, stroke_width=2)
    s.path(f"M{c - 8} {c - 4 + dy} H{c + 3} V{c + 16 + dy} M{c - 8} {c + 17 + dy} H{c + 12}", stroke=OUT,
           stroke_width=10, fill="none", stroke_linecap="round", stroke_linejoin="round")
    s.path(f"M{c - 8} {c - 4 + dy} H{c + 3} V{c + 16 + dy} M{c - 8} {c + 17 + dy} H{c + 12}", stroke=col,
           stroke_width=5, fill="none", stroke_linecap="round", stroke_linejoin="round")


@look("sprinfo", 90, 90, shape="circle", radius=40, note="Info button of a shop row: an \"i\" in a ring.")
def sprinfo(s):
    info_button(s, False)


@look("sprinfo1", 90, 90, shape="circle", radius=40, note="Info button, pressed.")
def sprinfo1(s):
    info_button(s, True)


# -- price buttons -----------------------------------------------------------

def price(s, amount, col, pressed=False, off=False):
    w, h = 200, 110
    cx, cy = tile(s, w, h, col, pressed=pressed, off=off, r=30)
    word = str(amount)
    cell_w, cell_h, gap = 22, 40, 8
    total = len(word) * cell_w + (len(word) - 1) * gap
    digits = grey(YELLOW) if off else look_colour(YELLOW, pressed)
    with group(s, f"translate({num(cx + 26)},{num(cy)})"):
        neon_word(s, word, -total / 2, -cell_h / 2, cell_w, cell_h, gap, [digits], width=6)
    with group(s, f"translate({num(cx - 62)},{num(cy)}) scale(0.62)"):
        if off:
            s.circle(0, 0, 30, fill="#2a2b33", stroke=OUT, stroke_width=4)
            s.path("M-12 12 L0 -16 L12 12Z", fill="#8a8d96", stroke=OUT, stroke_width=3, stroke_linejoin="round")
        else:
            kryptonite(s, 0, 0, 1.0)


for _n, _amount, _col in ((1, 600, CYAN), (2, 500, ORANGE), (3, 300, GREEN)):
    def _reg(n=_n, amount=_amount, col=_col):
        for suffix, pressed, off, what in (("", False, False, ""), ("_2", True, False, ", pressed"),
                                           ("_3", False, True, ", unaffordable (grey)")):
            def draw(s, pressed=pressed, off=off):
                price(s, amount, col, pressed, off)
            look(f"sprcena{n}{suffix}", 200, 110, shape="box",
                 note=f"Price button of shop row {n}: {amount} kryptonite{what}.")(draw)
    _reg()


@look("sprcena4", 200, 110, note="Price tag of shop row 4: \"soon\" on a hanging tag; it does nothing.")
def sprcena4(s):
    w, h = 200, 110
    tag = [(30, 14), (186, 14), (186, 96), (30, 96), (8, 55)]
    face = s.linear(0, 14, 0, 96, [(0, "#3a2a78"), (1, BG1)])
    s.path(poly_d(tag), fill=face, stroke=OUT, stroke_width=5, stroke_linejoin="round")
    s.path(poly_d([(34, 21), (179, 21), (179, 89), (34, 89), (16, 55)]), fill="none", stroke=MAGENTA,
           stroke_width=3, stroke_dasharray="10 6", stroke_linejoin="round")
    s.circle(34, 55, 7, fill=BG0, stroke=OUT, stroke_width=3)
    word = "СКОРО"
    cell_w, cell_h, gap = 20, 36, 6
    total = len(word) * cell_w + (len(word) - 1) * gap
    neon_word(s, word, 112 - total / 2, 55 - cell_h / 2, cell_w, cell_h, gap, [MAGENTA], width=5)
