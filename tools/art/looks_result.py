"""Looks of the level result screen: backdrop, victory picture, panels and
signs, the sixteen big planets, the star slots, the flying star and buttons."""

import math
import random

from registry import look
from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED, WHITE,
                    group, frame, polar, star_pts, poly_d, clip, rect_pts, rounded_rect_d, mix, darker, num)
from parts import astronaut, ship, starfield, sparkle, tile, look_colour, frame_glow
from planets import PLANETS, PLANET_NOTES
from looks_flight import icon_restart


# -- buttons -----------------------------------------------------------------

def icon_replay(s, x, y, k, col, pressed=False, off=False):
    icon_restart(s, x, y, k * 1.1, col, pressed, off)
    c = look_colour("#ffffff", pressed, off)
    s.path(poly_d([(x - 9 * k, y - 13 * k), (x + 14 * k, y), (x - 9 * k, y + 13 * k)]), fill=c, stroke=OUT,
           stroke_width=3.5, stroke_linejoin="round")


def icon_next(s, x, y, k, col, pressed=False, off=False):
    c = look_colour(col, pressed, off)
    s.glow(x, y, 52 * k, c, 0.35)
    arrow = [(x - 34 * k, y - 12 * k), (x + 2 * k, y - 12 * k), (x + 2 * k, y - 30 * k), (x + 36 * k, y),
             (x + 2 * k, y + 30 * k), (x + 2 * k, y + 12 * k), (x - 34 * k, y + 12 * k)]
    fill = s.linear(0, y - 30 * k, 0, y + 30 * k, [(0, mix(c, "#ffffff", 0.45)), (1, darker(c, 0.2))])
    s.path(poly_d(arrow), fill=fill, stroke=OUT, stroke_width=4.5, stroke_linejoin="round")
    s.line([(x - 28 * k, y - 5 * k), (x - 2 * k, y - 5 * k)], stroke="#ffffff", stroke_width=3 * k,
           stroke_opacity=0.5, stroke_linecap="round")


for _name, _col, _icon, _what in (("sprbuttonpereigrat", YELLOW, icon_replay, "Replay button"),
                                  ("nextlvlspr", GREEN, icon_next, "Next-level button")):
    def _reg(name=_name, col=_col, icon=_icon, what=_what):
        for suffix, pressed in (("", False), ("1", True)):
            def draw(s, pressed=pressed):
                cx, cy = tile(s, 150, 150, col, pressed=pressed)
                icon(s, cx, cy, 1.0, col, pressed=pressed)
            look(name + suffix, 150, 150, shape="box", note=what + (", pressed." if pressed else "."))(draw)
    _reg()


# -- backdrop ----------------------------------------------------------------

@look("vid1", 600, 1200, frames=4, speed=0.1,
      note="Result backdrop: slowly turning rays over a nebula (four frames loop).")
def vid1(s):
    cx, cy = 300, 560
    n = 16
    for k in range(4):
        with frame(s, k):
            ox = 600 * k
            box = rect_pts(ox, 0, 600, 1200)
            s.rect(ox, 0, 600, 1200, fill=s.linear(0, 0, 0, 1200, [(0, "#221552"), (0.5, BG2), (1, BG0)]))
            rays = s.radial(ox + cx, cy, 760, [(0, YELLOW, 0.18), (0.35, MAGENTA, 0.08), (1, MAGENTA, 0)])
            for i in range(n):
                a = k * (360 / n / 4) + i * 360 / n
                tri = [(ox + cx, cy), polar(ox + cx, cy, 1500, a - 4.5), polar(ox + cx, cy, 1500, a + 4.5)]
                tri = clip(tri, box)
                if len(tri) >= 3:
                    s.path(poly_d(tri), fill=rays)
            pulse = 1 + 0.1 * math.sin(k * math.pi / 2)
            frame_glow(s, ox, 600, 1200, ox + cx, cy, 290 * pulse, 330 * pulse, "#8a3cff", 0.45)
            s.glow(ox + cx, cy, 150 * pulse, MAGENTA, 0.3, core="#ffd0f6")
            r2 = random.Random(42)
            for _ in range(5):
                x, y = r2.uniform(60, 540), r2.uniform(100, 1100)
                frame_glow(s, ox, 600, 1200, ox + x, y, r2.uniform(140, 220), r2.uniform(60, 110),
                           r2.choice([CYAN, MAGENTA, "#6a2aa0"]), 0.14)
            starfield(s, random.Random(43), ox, 0, 600, 1200, small=120, medium=20, big=int(3 + k % 2))


# -- the victory picture -----------------------------------------------------

def laurel(s, mirror):
    t = "matrix(-1 0 0 1 520 0)" if mirror else None
    with group(s, t):
        stem = [(236, 250), (150, 236), (84, 196), (48, 140), (44, 80)]
        s.line(stem, stroke=OUT, stroke_width=8, stroke_linecap="round", stroke_linejoin="round")
        s.line(stem, stroke="#c8901a", stroke_width=4, stroke_linecap="round", stroke_linejoin="round")
        leaf = s.linear(0, -14, 0, 14, [(0, "#fff3a8"), (0.5, YELLOW), (1, "#c8901a")])
        for i in range(9):
            t_ = i / 8
            j = min(int(t_ * (len(stem) - 1)), len(stem) - 2)
            u = t_ * (len(stem) - 1) - j
            x = stem[j][0] + (stem[j + 1][0] - stem[j][0]) * u
            y = stem[j][1] + (stem[j + 1][1] - stem[j][1]) * u
            ang = math.degrees(math.atan2(stem[j + 1][1] - stem[j][1], stem[j + 1][0] - stem[j][0]))
            for side in (-1, 1):
                a = ang + side * 40
                with group(s, f"translate({num(x)},{num(y)}) rotate({num(a)})"):
                    s.path("M0 0 C6 -9 20 -9 26 0 C20 9 6 9 0 0Z", fill=leaf, stroke=OUT, stroke_width=2.5,
                           stroke_linejoin="round")


@look("sprwin", 520, 260, note="Victory picture: the astronaut docked under the ship, laurels and rays.")
def sprwin(s):
    cx = 260
    # rays in a squashed group: an elliptical fan that fades out before the frame's edge
    with group(s, f"translate({cx},122) scale(2,1)"):
        rays = s.radial(0, 0, 122, [(0, YELLOW, 0.55), (0.6, YELLOW, 0.25), (1, YELLOW, 0)])
        for i in range(14):
            a = i * 360 / 14 + 6
            s.path(poly_d([(0, 0), polar(0, 0, 130, a - 6), polar(0, 0, 130, a + 6)]), fill=rays)
    s.glow(cx, 130, 150, YELLOW, 0.35)
    laurel(s, False)
    laurel(s, True)
    with group(s, f"translate({cx},84) scale(0.52)"):
        ship(s, beam=False)
    s.path(f"M{cx - 16} 134 L{cx + 16} 134 L{cx + 28} 200 L{cx - 28} 200Z",
           fill=s.linear(0, 134, 0, 200, [(0, CYAN, 0.6), (1, CYAN, 0.05)]))
    with group(s, f"translate({cx},192) scale(0.56)"):
        astronaut(s)
    rng = random.Random(5)
    for _ in range(14):
        x, y = rng.uniform(90, 430), rng.uniform(10, 250)
        if abs(x - cx) < 100 and y > 30:
            continue
        c = rng.choice([YELLOW, CYAN, MAGENTA, GREEN, "#ffffff"])
        if rng.random() < 0.5:
            sparkle(s, x, y, rng.uniform(1.8, 3), c)
        else:
            s.rect(x, y, 6, 10, rx=1.5, fill=c, stroke=OUT, stroke_width=1.2,
                   transform=f"rotate({rng.randint(0, 90)} {num(x)} {num(y)})")


# -- panels and signs --------------------------------------------------------

def panel(s, w, h, accent, r=26):
    s.glow(w / 2, h / 2, w * 0.55, accent, 0.18, ry=h * 0.6)
    face = s.linear(0, 0, 0, h, [(0, "#2c1f5e"), (1, "#140f36")])
    s.path(rounded_rect_d(6, 6, w - 12, h - 12, r), fill=face, fill_opacity=0.92, stroke=OUT, stroke_width=5)
    s.path(rounded_rect_d(11, 11, w - 22, h - 22, r - 5), fill="none", stroke=accent, stroke_width=3.5)
    s.path(f"M{r + 8} 17 H{w - r - 8}", stroke="#ffffff", stroke_width=3, stroke_opacity=0.2,
           stroke_linecap="round")
    for x in (20, w - 20):
        s.circle(x, h / 2, 3.5, fill=accent, fill_opacity=0.8)


@look("sprramka1", 220, 120, note="Panel for the hit points left (with the first-aid sign).")
def sprramka1(s):
    panel(s, 220, 120, "#ff5a7a")


@look("sprramka2", 220, 120, note="Panel for the clicks, which are the kryptonite earned.")
def sprramka2(s):
    panel(s, 220, 120, GREEN)


@look("znakapteki", 64, 64, note="First-aid sign: a white cross on a red rounded square.")
def znakapteki(s):
    g = s.linear(0, 4, 0, 60, [(0, "#ff7a8a"), (1, "#c81a3a")])
    s.path(rounded_rect_d(5, 5, 54, 54, 13), fill=g, stroke=OUT, stroke_width=4)
    cross = "M26 14 H38 V26 H50 V38 H38 V50 H26 V38 H14 V26 H26Z"
    s.path(cross, fill="#ffffff", stroke=OUT, stroke_width=2.5, stroke_linejoin="round")
    s.path("M12 16 Q14 10 22 10", stroke="#ffffff", stroke_width=3, stroke_opacity=0.5, fill="none",
           stroke_linecap="round")


def kryptonite(s, cx, cy, k=1.0):
    """A cluster of green crystals around (cx, cy)."""
    s.glow(cx, cy, 32 * k, GREEN, 0.6)
    for dx, h, w, rot in ((-13, 26, 9, -24), (13, 24, 9, 22), (0, 36, 11, 0)):
        x, y = cx + dx * k, cy + 14 * k
        p = [(x, y - h * k), (x + w * k, y - h * 0.7 * k), (x + w * k, y), (x - w * k, y), (x - w * k, y - h * 0.7 * k)]
        t = f"rotate({rot} {num(x)} {num(y)})"
        s.poly(p, fill="#2ad86a", stroke=OUT, stroke_width=2.5 * k, stroke_linejoin="round", transform=t)
        s.poly([(x, y - h * k), (x + w * k, y - h * 0.7 * k), (x + w * k, y), (x, y)], fill="#b8ffcf",
               fill_opacity=0.6, transform=t)
        s.line([(x, y - h * k), (x, y)], stroke="#eaffef", stroke_width=1.2 * k, transform=t)


@look("znakkriptonit1", 64, 64, note="Kryptonite sign: green crystals.")
def znakkriptonit1(s):
    kryptonite(s, 32, 34)


@look("tablo1spr", 380, 84, note="Name plate under the planet.")
def tablo1spr(s):
    face = s.linear(0, 0, 0, 84, [(0, "#33246a"), (1, BG1)])
    s.path("M30 8 H350 L372 42 L350 76 H30 L8 42Z", fill=face, stroke=OUT, stroke_width=5, stroke_linejoin="round")
    s.path("M34 15 H346 L363 42 L346 69 H34 L17 42Z", fill="none", stroke=CYAN, stroke_width=3,
           stroke_linejoin="round")
    for x in (36, 344):
        s.circle(x, 42, 5, fill=MAGENTA, stroke=OUT, stroke_width=2)
    s.path("M48 22 H332", stroke="#ffffff", stroke_width=2.5, stroke_opacity=0.18, stroke_linecap="round")


# -- big planets -------------------------------------------------------------

for _i, (_fn, _note) in enumerate(zip(PLANETS, PLANET_NOTES)):
    def _reg(i=_i, fn=_fn, note=_note):
        @look(f"bigplanet{i + 1}spr", 340, 340, note=f"Planet {i + 1}: {note}.")
        def draw(s):
            with group(s, "translate(170,170)"):
                fn(s)
    _reg()


# -- stars -------------------------------------------------------------------

SLOTS = [(120, 170), (192, 97), (292, 66), (398, 95), (475, 170)]


@look("sprblackstars", 600, 240, origin=(300, 120),
      note="Five empty star slots in an arch; slot centres at (120,170) (192,97) (292,66) (398,95) "
           "(475,170) of the picture.")
def sprblackstars(s):
    d = "M" + " L".join(f"{x} {y}" for x, y in SLOTS)
    s.path(d, stroke="#5a4a9a", stroke_width=4, stroke_opacity=0.5, fill="none", stroke_linejoin="round",
           stroke_dasharray="2 10", stroke_linecap="round")
    for x, y in SLOTS:
        s.glow(x, y, 46, "#3a2a8a", 0.5)
        p = star_pts(x, y, 35, 15)
        s.path(poly_d(p), fill=OUT, stroke=OUT, stroke_width=9, stroke_linejoin="round")
        s.path(poly_d(p), fill="#141a3a", stroke="#4a4f80", stroke_width=3.5, stroke_linejoin="round")
        s.path(poly_d(star_pts(x, y, 22, 9.5)), fill="#0b0f26", fill_opacity=0.8)


@look("yellowstar", 72, 72, shape="circle", radius=30, note="A bright yellow star that flies into a slot.")
def yellowstar(s):
    c = 36
    s.glow(c, c, 36, YELLOW, 0.65, core="#fff6c0")
    p = star_pts(c, c + 1, 31, 13.5)
    fill = s.linear(c - 20, c - 28, c + 18, c + 30, [(0, "#fffbe0"), (0.4, YELLOW), (1, "#ff9a1c")])
    s.path(poly_d(p), fill=OUT, stroke=OUT, stroke_width=7, stroke_linejoin="round")
    s.path(poly_d(p), fill=fill, stroke=fill, stroke_width=2, stroke_linejoin="round")
    s.path(poly_d(star_pts(c, c + 1, 16, 7)), fill="#ffffff", fill_opacity=0.35)
    s.path(f"M{c - 8} {c - 12} L{c - 3} {c - 21}", stroke="#ffffff", stroke_width=3, stroke_opacity=0.8,
           stroke_linecap="round")
