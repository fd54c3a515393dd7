"""Looks of the tutorial: the eight step pictures (full-view overlays that point at
what each step's text explains, with a calm panel under the text), the marker under
the ship, the pointing hand and the next button."""

import math
import random

from registry import look
from svgkit import (OUT, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED, WHITE, polar, poly_d, rounded_rect_d,
                    darker, num)
from parts import tile, sparkle, neon_word, LETTERS

W, H = 600, 1200

# The two Cyrillic letters of the next button that the neon alphabet lacks.
LETTERS.setdefault("Д", [[(14, 0), (50, 0), (50, 82)], [(14, 0), (10, 60), (4, 82)],
                         [(0, 100), (0, 82), (60, 82), (60, 100)]])
LETTERS.setdefault("Л", [[(2, 100), (10, 60), (16, 0), (56, 0), (56, 100)]])
LETTERS.setdefault("А", LETTERS["A"])
LETTERS.setdefault("Е", LETTERS["E"])


# -- pieces -------------------------------------------------------------------

def text_panel(s, cx, cy, w, h, accent, alpha=0.78):
    """The calm ground the step's text is written on."""
    s.glow(cx, cy, w * 0.58, accent, 0.16, ry=h * 0.9)
    x, y = cx - w / 2, cy - h / 2
    s.path(rounded_rect_d(x, y, w, h, 24), fill="#050920", fill_opacity=alpha, stroke=OUT, stroke_width=5)
    s.path(rounded_rect_d(x + 5, y + 5, w - 10, h - 10, 20), fill="none", stroke=accent, stroke_width=2.5,
           stroke_opacity=0.85)


def spotlight(s, x, y, w, h, r=18, alpha=0.45):
    """Dims the whole view but one rounded window, the thing the step is about."""
    d = f"M0 0 H{W} V{H} H0Z " + rounded_rect_d(x, y, w, h, r)
    s.path(d, fill="#02030c", fill_opacity=alpha, fill_rule="evenodd")


def target_frame(s, x, y, w, h, accent, r=16):
    """A glowing frame around what the step points at."""
    s.glow(x + w / 2, y + h / 2, w * 0.62, accent, 0.32, ry=h * 0.9)
    s.path(rounded_rect_d(x, y, w, h, r), fill="none", stroke=OUT, stroke_width=9)
    s.path(rounded_rect_d(x, y, w, h, r), fill="none", stroke=accent, stroke_width=4.5)
    s.path(rounded_rect_d(x + 4, y + 4, w - 8, h - 8, r - 3), fill="none", stroke="#ffffff", stroke_width=1.5,
           stroke_opacity=0.6)


def arrow(s, pts, accent, width=9, head=22):
    """A thick arrow along pts, its head at the last point."""
    (x0, y0), (x1, y1) = pts[-2], pts[-1]
    a = math.atan2(y1 - y0, x1 - x0)
    back = (x1 - head * 0.8 * math.cos(a), y1 - head * 0.8 * math.sin(a))
    shaft = pts[:-1] + [back]
    tip = [(x1, y1),
           (x1 - head * math.cos(a) + head * 0.7 * math.sin(a), y1 - head * math.sin(a) - head * 0.7 * math.cos(a)),
           (x1 - head * math.cos(a) - head * 0.7 * math.sin(a), y1 - head * math.sin(a) + head * 0.7 * math.cos(a))]
    s.line(shaft, stroke=OUT, stroke_width=width + 6, stroke_linecap="round", stroke_linejoin="round")
    s.path(poly_d(tip), fill=OUT, stroke=OUT, stroke_width=6, stroke_linejoin="round")
    s.line(shaft, stroke=accent, stroke_width=width, stroke_linecap="round", stroke_linejoin="round")
    s.path(poly_d(tip), fill=accent, stroke=accent, stroke_width=1, stroke_linejoin="round")
    s.line(shaft, stroke="#ffffff", stroke_width=width * 0.3, stroke_opacity=0.55, stroke_linecap="round",
           stroke_linejoin="round")


def dashed_ring(s, cx, cy, rx, ry, accent, n=28, width=5):
    for i in range(n):
        a0 = i * 360 / n
        a1 = a0 + 360 / n * 0.55
        p = [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
             for a in (a0, (a0 + a1) / 2, a1)]
        s.line(p, stroke=OUT, stroke_width=width + 4, stroke_linecap="round")
        s.line(p, stroke=accent, stroke_width=width, stroke_linecap="round")


def chevron(s, cx, cy, size, accent, up=True, alpha=1.0):
    p = [(cx - size, cy + size * 0.45 * (1 if up else -1)), (cx, cy - size * 0.45 * (1 if up else -1)),
         (cx + size, cy + size * 0.45 * (1 if up else -1))]
    s.line(p, stroke=OUT, stroke_width=14, stroke_linecap="round", stroke_linejoin="round", stroke_opacity=alpha)
    s.line(p, stroke=accent, stroke_width=8, stroke_linecap="round", stroke_linejoin="round", stroke_opacity=alpha)


def heart(s, cx, cy, k, col):
    d = (f"M{num(cx)} {num(cy + 16 * k)} C{num(cx - 30 * k)} {num(cy - 4 * k)} {num(cx - 18 * k)} "
         f"{num(cy - 26 * k)} {num(cx)} {num(cy - 12 * k)} C{num(cx + 18 * k)} {num(cy - 26 * k)} "
         f"{num(cx + 30 * k)} {num(cy - 4 * k)} {num(cx)} {num(cy + 16 * k)}Z")
    s.path(d, fill=col, stroke=OUT, stroke_width=3.5, stroke_linejoin="round")


def swirl(s, cx, cy, r):
    """A small black hole: a dark core in a violet swirl."""
    s.glow(cx, cy, r * 1.6, MAGENTA, 0.5)
    for i in range(3):
        a = i * 120
        p = [polar(cx, cy, r * t, a + 200 * t) for t in (0.2, 0.45, 0.7, 0.95)]
        s.line(p, stroke="#b07cff", stroke_width=3, stroke_linecap="round")
    s.circle(cx, cy, r * 0.42, fill="#000000", stroke=OUT, stroke_width=2)


# -- the step pictures ----------------------------------------------------------
# Text anchors in the view: step 1 (298, 330), 2 (260, 180), 3 (345, 180),
# 4 (260, 990), 5 (300, 175), 6.5 (300, 915), 7 (342, 915), 8 (298, 400).
# HUD: the ship's distance at the top left (20, 40), the hit points at the top right
# (580, 40), the black hole's distance at the bottom left (20, 1140); the bonus
# buttons at (220, 1105), (370, 1105), (520, 1105).

@look("shag1", W, H, note="Step 1, welcome: the way up to the ship, the astronaut ringed at the centre.")
def shag1(s):
    text_panel(s, 298, 330, 540, 150, CYAN)
    # the ship is up there
    for i, y in enumerate((200, 150, 100)):
        chevron(s, 300, y, 34, YELLOW, alpha=0.55 + 0.2 * i)
    s.glow(300, 48, 90, YELLOW, 0.35)
    # and this is you
    dashed_ring(s, 300, 600, 70, 70, CYAN, n=20)
    for a in (30, 150, 250):
        x, y = polar(300, 600, 96, a)
        sparkle(s, x, y, 3, WHITE)


@look("shag2", W, H, note="Step 2: points at the distance to the ship, top left.")
def shag2(s):
    spotlight(s, 6, 14, 300, 52)
    target_frame(s, 6, 14, 300, 52, YELLOW)
    text_panel(s, 260, 180, 500, 110, YELLOW)
    arrow(s, [(120, 126), (120, 76)], YELLOW)


@look("shag3", W, H, note="Step 3: points at the hit points, top right.")
def shag3(s):
    spotlight(s, 520, 14, 76, 52)
    target_frame(s, 520, 14, 76, 52, RED)
    heart(s, 500, 40, 0.8, RED)
    text_panel(s, 345, 180, 500, 116, RED)
    arrow(s, [(520, 126), (552, 76)], RED)


@look("shag4", W, H, note="Step 4: frames the distance to the black hole, bottom left, and points at the hole.")
def shag4(s):
    spotlight(s, 8, 1116, 140, 48)
    target_frame(s, 8, 1116, 140, 48, MAGENTA)
    text_panel(s, 260, 990, 520, 176, MAGENTA)
    arrow(s, [(60, 1080), (60, 1112)], MAGENTA, width=7, head=16)
    swirl(s, 160, 1190, 16)


@look("shag5", W, H, note="Step 5: the lower screen to press, and the way the astronaut goes: up.")
def shag5(s):
    text_panel(s, 300, 175, 540, 150, GREEN)
    # the band to press in, above the bonus bar
    band = s.linear(0, 720, 0, 1040, [(0, GREEN, 0), (0.35, GREEN, 0.16), (1, GREEN, 0.28)])
    s.path(rounded_rect_d(30, 720, 540, 320, 30), fill=band)
    s.path(rounded_rect_d(30, 720, 540, 320, 30), fill="none", stroke=GREEN, stroke_width=3,
           stroke_opacity=0.7, stroke_dasharray="18 12")
    # press below, fly up
    arrow(s, [(300, 820), (300, 690)], GREEN, width=12, head=28)
    for y in (470, 420):
        chevron(s, 300, y, 26, GREEN, alpha=0.7)


@look("shag6", W, H, note="Step 6.5: rings the asteroid above the astronaut; arrows show the push of a side press.")
def shag6(s):
    text_panel(s, 300, 915, 540, 176, ORANGE)
    dashed_ring(s, 300, 420, 200, 100, ORANGE, n=30)
    tri = [(300, 290), (322, 328), (278, 328)]
    s.path(poly_d(tri), fill=YELLOW, stroke=OUT, stroke_width=4, stroke_linejoin="round")
    s.rect(297, 300, 6, 16, fill=OUT)
    s.circle(300, 322, 3, fill=OUT)
    # a press on the left sends the astronaut right, and the other way round
    arrow(s, [(180, 640), (250, 640)], CYAN, width=7, head=18)
    arrow(s, [(420, 640), (350, 640)], CYAN, width=7, head=18)


@look("shag7", W, H, note="Step 7: frames the bonus bar and points at the shield button.")
def shag7(s):
    spotlight(s, 160, 1044, 426, 124, r=26)
    target_frame(s, 160, 1044, 426, 124, CYAN, r=26)
    s.glow(220, 1105, 80, CYAN, 0.4)
    text_panel(s, 342, 915, 500, 176, CYAN)
    arrow(s, [(220, 1006), (220, 1040)], CYAN, head=18)


@look("shag8", W, H, note="Step 8, the ship reached: a golden glow over the ship and the astronaut at the "
      "view centre, sparkles and confetti round the edges.")
def shag8(s):
    # The ship stands just above the docked astronaut, somewhere about the view centre.
    s.glow(300, 540, 330, YELLOW, 0.22, ry=260)
    rng = random.Random(8)
    for _ in range(46):
        x, y = rng.uniform(14, 586), rng.uniform(80, 1030)
        if 40 < x < 560 and 180 < y < 880:
            continue
        c = rng.choice([YELLOW, CYAN, MAGENTA, GREEN, WHITE])
        if rng.random() < 0.45:
            sparkle(s, x, y, rng.uniform(2.2, 3.6), c)
        else:
            s.rect(x, y, 7, 12, rx=2, fill=c, stroke=OUT, stroke_width=1.5,
                   transform=f"rotate({rng.randint(0, 90)} {num(x)} {num(y)})")
    for side in (-1, 1):
        for i, y in enumerate((640, 700, 760)):
            chevron(s, 300 + side * 230, y, 22, YELLOW, alpha=0.9 - 0.25 * i)
    text_panel(s, 298, 400, 520, 100, YELLOW)


# -- the marker, the hand and the next button -------------------------------------

@look("sprite214", 120, 150, origin=(60, 0),
      note="Marker under the ship: glowing chevrons pointing up at it; the origin is the tip.")
def sprite214(s):
    s.glow(60, 40, 60, YELLOW, 0.45)
    for i, y in enumerate((30, 72, 114)):
        chevron(s, 60, y, 40 - i * 6, YELLOW, alpha=1.0 - 0.25 * i)


@look("palets", 300, 360, origin=(150, 40),
      note="Pointing hand (drawn at 0.3): a finger pressing, ripples round its tip, which is the origin.")
def palets(s):
    cx, tip = 150, 40
    for r, op in ((34, 0.9), (62, 0.55), (92, 0.3)):
        s.circle(cx, tip, r, fill="none", stroke=OUT, stroke_width=14, stroke_opacity=op)
        s.circle(cx, tip, r, fill="none", stroke=CYAN, stroke_width=8, stroke_opacity=op)
    skin = s.linear(80, 0, 240, 0, [(0, "#ffe2c4"), (1, "#e9b48c")])
    finger = f"M{cx - 24} 150 L{cx - 24} 62 C{cx - 24} 28 {cx + 24} 28 {cx + 24} 62 L{cx + 24} 150Z"
    palm = (f"M{cx - 24} 140 C{cx - 60} 130 {cx - 96} 150 {cx - 92} 196 C{cx - 88} 250 {cx - 70} 300 {cx - 30} 340 "
            f"L{cx + 70} 340 C{cx + 96} 300 {cx + 100} 250 {cx + 96} 196 L{cx + 96} 156 C{cx + 96} 130 {cx + 56} 128 "
            f"{cx + 54} 156 C{cx + 52} 128 {cx + 24} 124 {cx + 24} 150Z")
    s.path(palm, fill=skin, stroke=OUT, stroke_width=8, stroke_linejoin="round")
    s.path(finger, fill=skin, stroke=OUT, stroke_width=8, stroke_linejoin="round")
    s.path(f"M{cx - 10} 52 C{cx - 4} 44 {cx + 6} 44 {cx + 12} 52", fill="none", stroke="#ffffff",
           stroke_width=5, stroke_opacity=0.7, stroke_linecap="round")
    for x in (cx + 54, cx - 56):
        s.path(f"M{x} 170 L{x} 200", stroke=darker("#e9b48c", 0.2), stroke_width=4, stroke_linecap="round")
    # the space-suit cuff
    s.path(rounded_rect_d(cx - 52, 320, 150, 36, 10), fill="#dfe6f5", stroke=OUT, stroke_width=7)
    s.rect(cx - 40, 332, 126, 8, rx=4, fill=CYAN)


for _name, _pressed in (("sprdalee", False), ("sprdalee1", True)):
    def _draw(s, pressed=_pressed):
        cx, cy = tile(s, 220, 100, GREEN, pressed=pressed, r=30, lift=8)
        col = darker(GREEN, 0.25) if pressed else GREEN
        neon_word(s, "ДАЛЕЕ", cx - 92, cy - 17, 26, 34, 7, [col], width=5)
        ax = cx + 72
        s.path(poly_d([(ax, cy - 14), (ax + 18, cy), (ax, cy + 14)]), fill=col, stroke=OUT, stroke_width=3,
               stroke_linejoin="round")
    look(_name, 220, 100, shape="box",
         note="Next button of the tutorial" + (", pressed." if _pressed else "."))(_draw)
