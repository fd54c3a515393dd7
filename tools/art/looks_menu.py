"""Looks of the galaxy menu: the map over five galaxies, the sixteen small planets
and the locked one, star badges, the selection ring, the galaxy arrows, the hint
panel, the name plates and top-bar signs, comets, twinkling stars, UFOs, the
floating astronaut and the play, shop and settings buttons."""

import math
import random

from registry import look
from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED, WHITE,
                    group, frame, polar, circle_pts, star_pts, poly_d, clip, rect_pts, rounded_rect_d,
                    mix, grey, darker, num)
from parts import astronaut, starfield, sparkle, tile, look_colour, frame_glow, backdrop
from planets import PLANETS, PLANET_NOTES
from looks_result import kryptonite

# The map: planet n of galaxy k stands at these points of galaxy k's picture.
PLANET_SPOTS = [(100, 340), (200, 490), (300, 340), (400, 490), (500, 340),
                (700, 340), (800, 490), (900, 340), (1000, 490), (1100, 340),
                (1300, 340), (1400, 490), (1500, 340), (1600, 490), (1700, 340),
                (1900, 340)]


# -- the map -----------------------------------------------------------------

def route(s, k):
    """The dotted route from planet to planet, the part of it that crosses galaxy k."""
    ox = 600 * (k - 1)
    for (x0, y0), (x1, y1) in zip(PLANET_SPOTS, PLANET_SPOTS[1:]):
        ax, bx = x0 - ox, x1 - ox
        if max(ax, bx) <= 0 or min(ax, bx) >= 600:
            continue

        def at(x):
            t = (x - ax) / (bx - ax)
            return (x, y0 + (y1 - y0) * t)
        a, b = at(min(max(ax, 0), 600)), at(min(max(bx, 0), 600))
        s.line([a, b], stroke="#8a7ad8", stroke_width=7, stroke_opacity=0.14, stroke_linecap="round")
        s.line([a, b], stroke="#c8c0ff", stroke_width=3, stroke_opacity=0.45, stroke_dasharray="3 11",
               stroke_linecap="round")


def feature_comet(s):
    # a great comet across the lower sky, its tail toward the upper right
    for i, (w, op) in enumerate(((120, 0.08), (70, 0.12), (34, 0.2), (12, 0.45))):
        s.path(f"M150 900 Q330 760 560 640", stroke=mix(CYAN, "#ffffff", i * 0.25), stroke_width=w,
               stroke_opacity=op, fill="none", stroke_linecap="round")
    s.glow(150, 900, 60, "#bff6ff", 0.8, core="#ffffff")
    frame_glow(s, 0, 600, 1200, 300, 820, 260, 180, "#2a6aff", 0.18)


def feature_eye(s):
    # a fiery almond of gas with a dark pupil: the eye of the second galaxy
    frame_glow(s, 0, 600, 1200, 300, 850, 280, 150, "#ff6a1a", 0.35, core="#ffb040")
    s.path("M60 850 Q300 690 540 850 Q300 1010 60 850Z", fill="none", stroke="#ff8a2a", stroke_width=6,
           stroke_opacity=0.35)
    s.glow(300, 850, 110, "#ffd23f", 0.45, core="#fff0b0")
    s.ellipse(300, 850, 18, 80, fill="#120408", fill_opacity=0.85)
    s.ellipse(300, 850, 8, 60, fill="#000000")


def feature_ring(s):
    # a ring galaxy: a golden core inside a wide blue-green ring
    with group(s, "translate(300,860) scale(1,0.42)"):
        for r, w, op in ((220, 60, 0.12), (220, 26, 0.25), (220, 8, 0.5)):
            s.circle(0, 0, r, fill="none", stroke="#4adfc0", stroke_width=w, stroke_opacity=op)
        rng = random.Random(31)
        for _ in range(40):
            a = rng.uniform(0, 360)
            x, y = polar(0, 0, 220 + rng.uniform(-16, 16), a)
            s.circle(x, y, rng.uniform(2, 5), fill="#c8fff0", fill_opacity=0.6)
    s.glow(300, 860, 80, YELLOW, 0.7, core="#fff4c0")


def feature_quasar(s):
    # a blazing point with two jets
    for w, op in ((80, 0.08), (40, 0.14), (14, 0.35), (4, 0.8)):
        s.line([(300, 640), (300, 1120)], stroke=mix("#b060ff", "#ffffff", 0.5 if w < 10 else 0),
               stroke_width=w, stroke_opacity=op, stroke_linecap="round")
    frame_glow(s, 0, 600, 1200, 300, 880, 240, 160, "#8a2aff", 0.3)
    with group(s, "translate(300,880) scale(1,0.3)"):
        s.circle(0, 0, 150, fill="none", stroke="#ff4fd8", stroke_width=30, stroke_opacity=0.25)
    s.glow(300, 880, 70, "#e0c8ff", 0.9, core="#ffffff")


def feature_cluster(s):
    # a dense globular cluster of old golden stars
    frame_glow(s, 0, 600, 1200, 300, 860, 230, 230, "#ffb040", 0.22, core="#ffe0a0")
    rng = random.Random(55)
    for _ in range(260):
        r = abs(rng.gauss(0, 90))
        a = rng.uniform(0, 360)
        x, y = polar(300, 860, r, a)
        c = rng.choice(["#fff0c0", "#ffd890", "#ffffff", "#ffc070"])
        s.circle(x, y, rng.uniform(0.8, 2.4), fill=c, fill_opacity=rng.uniform(0.5, 1))
    s.glow(300, 860, 60, "#fff4d0", 0.6, core="#ffffff")


GALAXIES = [
    ("Comet galaxy", ["#0a1a4a", "#101a52", "#0b1030"], ["#2a6aff", CYAN, "#4a2aa0"], feature_comet),
    ("Eye of the second galaxy", ["#1a0c30", "#2a1030", "#120a26"], ["#ff6a1a", "#a0204a", "#4a1a6a"],
     feature_eye),
    ("Ring galaxy", ["#08202e", "#0c2038", "#0a1230"], ["#1aa08a", "#2a6aa0", "#3a2a8a"], feature_ring),
    ("First quasar", ["#160a3a", "#1d1446", "#0e0a2a"], ["#8a2aff", MAGENTA, "#2a2a9a"], feature_quasar),
    ("Omega cluster", ["#1a1430", "#22163a", "#0e0c26"], ["#ffb040", "#a0602a", "#5a2a8a"], feature_cluster),
]


for _k, (_what, _stops, _neb, _feature) in enumerate(GALAXIES):
    def _reg(k=_k + 1, what=_what, stops=_stops, neb=_neb, feature=_feature):
        @look(f"fonmenu{k}", 600, 1200,
              note=f"Menu map, galaxy {k} ({what}); the five pictures lie side by side and join at their edges.")
        def draw(s):
            # the same sky at both edges, so the galaxies join seamlessly
            s.rect(0, 0, 600, 1200, fill=s.linear(0, 0, 0, 1200, [(0, "#0c0a2a"), (0.45, stops[1]),
                                                                      (0.8, stops[0]), (1, "#070a20")]))
            rng = random.Random(700 + k)
            for _ in range(6):
                frame_glow(s, 0, 600, 1200, rng.uniform(140, 460), rng.uniform(200, 1050), rng.uniform(90, 140),
                           rng.uniform(60, 120), rng.choice(neb), 0.16)
            starfield(s, random.Random(800 + k), 0, 0, 600, 1200, small=170, medium=26, big=5)
            feature(s)
            route(s, k)
    _reg()


# -- planets, badges, ring ---------------------------------------------------

PLANET_SIZE = 120
PLANET_SCALE = PLANET_SIZE / 340


for _i, (_fn, _note) in enumerate(zip(PLANETS, PLANET_NOTES)):
    def _reg(i=_i, fn=_fn, note=_note):
        @look(f"planet{i + 1}_spr", PLANET_SIZE, PLANET_SIZE, shape="circle", radius=50,
              note=f"Menu planet {i + 1}, opened: {note}.")
        def draw(s):
            c = PLANET_SIZE / 2
            with group(s, f"translate({num(c)},{num(c)}) scale({num(PLANET_SCALE)})"):
                fn(s)
            s.circle(c, c, 136 * PLANET_SCALE, fill="none", stroke=OUT, stroke_width=2.5)
    _reg()


@look("planet0_spr", PLANET_SIZE, PLANET_SIZE, shape="circle", radius=50,
      note="Menu planet, locked: a dark grey world with a padlock.")
def planet0_spr(s):
    c = PLANET_SIZE / 2
    R = 46
    g = s.radial(c - 16, c - 18, R * 1.6, [(0, "#6a6e80"), (0.55, "#3a3c4a"), (1, "#1a1b24")])
    s.circle(c, c, R, fill=g, stroke=OUT, stroke_width=3.5)
    rng = random.Random(9)
    for _ in range(5):
        a, r = rng.uniform(0, 360), rng.uniform(8, 32)
        x, y = polar(c, c, r, a)
        s.circle(x, y, rng.uniform(4, 8), fill="#2a2c36", fill_opacity=0.8)
    s.circle(c, c, R, fill="#0b1030", fill_opacity=0.35)
    # the padlock
    s.path(f"M{c - 11} {c - 2} V{c - 11} A11 11 0 0 1 {c + 11} {c - 11} V{c - 2}", fill="none", stroke=OUT,
           stroke_width=10, stroke_linecap="round")
    s.path(f"M{c - 11} {c - 2} V{c - 11} A11 11 0 0 1 {c + 11} {c - 11} V{c - 2}", fill="none",
           stroke="#c8ccd8", stroke_width=5, stroke_linecap="round")
    body = s.linear(0, c - 4, 0, c + 22, [(0, "#ffe07a"), (1, "#c8901a")])
    s.path(rounded_rect_d(c - 18, c - 4, 36, 28, 6), fill=body, stroke=OUT, stroke_width=3.5)
    s.circle(c, c + 8, 4, fill=OUT)
    s.rect(c - 1.8, c + 9, 3.6, 8, fill=OUT)


def badge(s, n):
    w, h = 120, 36
    s.path(rounded_rect_d(3, 3, w - 6, h - 6, 15), fill=BG0, fill_opacity=0.85, stroke=OUT, stroke_width=3)
    s.path(rounded_rect_d(6, 6, w - 12, h - 12, 12), fill="none", stroke="#6a5ac8", stroke_width=1.8,
           stroke_opacity=0.8)
    for i in range(5):
        x = 22 + i * 19
        p = star_pts(x, h / 2 + 0.5, 9.5, 4.2)
        if i < n:
            s.glow(x, h / 2, 13, YELLOW, 0.35)
            s.path(poly_d(p), fill=YELLOW, stroke=OUT, stroke_width=2, stroke_linejoin="round")
            s.path(poly_d(star_pts(x, h / 2 + 0.5, 4.2, 2)), fill="#fff8d0", fill_opacity=0.7)
        else:
            s.path(poly_d(p), fill="#242a52", stroke="#4a4f80", stroke_width=1.6, stroke_linejoin="round")


for _n in range(6):
    def _reg(n=_n):
        look(f"sstar{n}_spr", 120, 36, note=f"Star badge over an opened planet: {n} of 5 stars.")(
            lambda s: badge(s, n))
    _reg()


@look("kolcospr", 140, 140, frames=8, speed=0.25,
      note="Selection ring around the chosen planet: a turning dashed neon ring.")
def kolcospr(s):
    for f in range(8):
        cx, cy = 70 + 140 * f, 70
        s.glow(cx, cy, 68, CYAN, 0.3)
        s.circle(cx, cy, 58, fill="none", stroke=OUT, stroke_width=9)
        s.circle(cx, cy, 58, fill="none", stroke=CYAN, stroke_width=4.5)
        for i in range(6):
            a = f * 7.5 + i * 60
            p = [polar(cx, cy, 62, a - 13), polar(cx, cy, 68, a), polar(cx, cy, 62, a + 13),
                 polar(cx, cy, 56, a)]
            s.path(poly_d(p), fill=YELLOW, stroke=OUT, stroke_width=2.5, stroke_linejoin="round")


# -- arrows ------------------------------------------------------------------

def arrow(s, state, left):
    """A chevron tile: 'locked' (grey, padlock), 'off' (grey), 'on' (cyan) or 'pressed'."""
    w, h = 100, 120
    off = state in ("locked", "off")
    pressed = state == "pressed"
    t = "matrix(-1 0 0 1 100 0)" if left else None
    with group(s, t):
        cx, cy = tile(s, w, h, CYAN, pressed=pressed, off=off, r=26)
        c = look_colour("#8af4ff", pressed, off)
        if not off:
            s.glow(cx, cy, 44, CYAN, 0.45)
        chev = [(cx - 16, cy - 30), (cx + 20, cy), (cx - 16, cy + 30)]
        s.line(chev, stroke=OUT, stroke_width=24, stroke_linecap="round", stroke_linejoin="round")
        s.line(chev, stroke=c, stroke_width=14, stroke_linecap="round", stroke_linejoin="round")
        s.line(chev[:2], stroke="#ffffff", stroke_width=4, stroke_opacity=0.0 if off else 0.6,
               stroke_linecap="round")
    if state == "locked":
        lx, ly = (70, 88) if not left else (30, 88)
        s.path(f"M{lx - 8} {ly - 2} V{ly - 8} A8 8 0 0 1 {lx + 8} {ly - 8} V{ly - 2}", fill="none", stroke=OUT,
               stroke_width=8, stroke_linecap="round")
        s.path(f"M{lx - 8} {ly - 2} V{ly - 8} A8 8 0 0 1 {lx + 8} {ly - 8} V{ly - 2}", fill="none",
               stroke="#d8dce8", stroke_width=3.5, stroke_linecap="round")
        s.path(rounded_rect_d(lx - 13, ly - 3, 26, 20, 5), fill=YELLOW, stroke=OUT, stroke_width=3)
        s.circle(lx, ly + 6, 3, fill=OUT)


for _name, _state, _left, _what in (
        ("strelkaspr1", "locked", False, "Next-galaxy arrow, locked: not enough stars yet."),
        ("strelkaspr2", "on", False, "Next-galaxy arrow, enabled."),
        ("strelkaspr3", "pressed", False, "Next-galaxy arrow, pressed."),
        ("strelkaspr11", "off", True, "Previous-galaxy arrow, disabled in the first galaxy."),
        ("strelkaspr2left", "on", True, "Previous-galaxy arrow, enabled."),
        ("strelkaspr3left", "pressed", True, "Previous-galaxy arrow, pressed.")):
    def _reg(name=_name, state=_state, left=_left, what=_what):
        look(name, 100, 120, shape="box", note=what)(lambda s: arrow(s, state, left))
    _reg()


# -- panels, plates, signs ---------------------------------------------------

@look("sprtablreit1", 560, 260, frames=2,
      note="Hint panel: frame 0 calm (cyan), frame 1 the unlock hint (red accent, a star badge on top).")
def sprtablreit1(s):
    for f, accent in enumerate((CYAN, RED)):
        ox = 560 * f
        w, h = 560, 260
        top, bottom = 22, 240
        s.glow(ox + w / 2, h / 2, 290, accent, 0.12, ry=135)
        face = s.linear(0, top, 0, bottom, [(0, "#2c1f5e"), (1, "#120c30")])
        s.path(rounded_rect_d(ox + 10, top, w - 20, bottom - top, 34), fill=face, fill_opacity=0.95, stroke=OUT,
               stroke_width=6)
        s.path(rounded_rect_d(ox + 17, top + 7, w - 34, bottom - top - 14, 28), fill="none", stroke=accent,
               stroke_width=4)
        s.path(f"M{ox + 60} {top + 16} H{ox + w - 60}", stroke="#ffffff", stroke_width=3, stroke_opacity=0.18,
               stroke_linecap="round")
        bx, by = ox + w / 2, top
        s.circle(bx, by, 19, fill=BG1, stroke=OUT, stroke_width=5)
        s.circle(bx, by, 15, fill="none", stroke=accent, stroke_width=2.5)
        s.path(poly_d(star_pts(bx, by + 1, 11, 4.8)), fill=YELLOW, stroke=OUT, stroke_width=2,
               stroke_linejoin="round")


@look("tablo2spr", 400, 130, note="Plate of the galaxy name across the middle row (two lines).")
def tablo2spr(s):
    w, h = 400, 130
    s.glow(w / 2, h / 2, 210, MAGENTA, 0.14, ry=70)
    face = s.linear(0, 0, 0, h, [(0, "#33246a"), (1, BG1)])
    d = f"M40 10 H{w - 40} L{w - 10} {h / 2} L{w - 40} {h - 10} H40 L10 {h / 2}Z"
    s.path(d, fill=face, fill_opacity=0.93, stroke=OUT, stroke_width=5, stroke_linejoin="round")
    d2 = f"M44 18 H{w - 44} L{w - 20} {h / 2} L{w - 44} {h - 18} H44 L20 {h / 2}Z"
    s.path(d2, fill="none", stroke=MAGENTA, stroke_width=3, stroke_linejoin="round")
    s.path(f"M60 26 H{w - 60}", stroke="#ffffff", stroke_width=2.5, stroke_opacity=0.18, stroke_linecap="round")
    for x in (34, w - 34):
        s.circle(x, h / 2, 5, fill=CYAN, stroke=OUT, stroke_width=2)


@look("znakkriptonit", 64, 64, note="Kryptonite sign of the menu's top bar.")
def znakkriptonit(s):
    kryptonite(s, 32, 34)


@look("znakstar", 64, 64, note="Star sign of the menu's top bar: a yellow star.")
def znakstar(s):
    s.glow(32, 32, 32, YELLOW, 0.55)
    p = star_pts(32, 34, 27, 11.5)
    fill = s.linear(14, 8, 50, 58, [(0, "#fffbe0"), (0.45, YELLOW), (1, "#ff9a1c")])
    s.path(poly_d(p), fill=fill, stroke=OUT, stroke_width=4, stroke_linejoin="round")
    s.path("M25 22 L29 14", stroke="#ffffff", stroke_width=3, stroke_opacity=0.8, stroke_linecap="round")


# -- decorations -------------------------------------------------------------

def comet(s, ox, f, head, tail, length):
    """A comet flying toward 210 degrees: head low left, a tapering tail streaming up
    right that fades out at its end."""
    hx, hy = ox + 70, 230
    a = math.radians(30)
    ux, uy = math.cos(a), -math.sin(a)  # along the tail
    nx, ny = -uy, ux                     # across it
    flick = 1 + 0.1 * math.sin(f * math.pi / 2)
    ex, ey = hx + length * flick * ux, hy + length * flick * uy
    for width, op, col in ((34, 0.35, tail), (18, 0.6, mix(tail, "#ffffff", 0.35)), (6, 0.9, "#ffffff")):
        w0 = width * flick
        pts_ = [(hx + nx * w0 / 2, hy + ny * w0 / 2), (ex + nx * 1.5, ey + ny * 1.5), (ex - nx * 1.5, ey - ny * 1.5),
                (hx - nx * w0 / 2, hy - ny * w0 / 2)]
        fade = s.linear(hx, hy, ex, ey, [(0, col, op), (0.7, col, op * 0.3), (1, col, 0)])
        s.path(poly_d(pts_), fill=fade)
    rng = random.Random(f + 3)
    for _ in range(7):
        t = rng.uniform(0.1, 0.75)
        off = rng.uniform(-12, 12) * (1 - t)
        x, y = hx + (ex - hx) * t + nx * off, hy + (ey - hy) * t + ny * off
        s.circle(x, y, rng.uniform(1.2, 2.6), fill="#ffffff", fill_opacity=0.8 * (1 - t))
    s.glow(hx, hy, 30 * flick, head, 0.85, core="#ffffff")
    s.circle(hx, hy, 10, fill="#ffffff", stroke=OUT, stroke_width=3)
    s.circle(hx - 3, hy - 3, 3.5, fill=head)


@look("kometa1spr", 300, 300, frames=4, speed=0.25,
      note="Icy comet heading toward 210 degrees at angle 0 (head low left, tail up right).")
def kometa1spr(s):
    for f in range(4):
        comet(s, 300 * f, f, "#bff6ff", CYAN, 220)


@look("kometa2spr", 300, 300, frames=4, speed=0.25,
      note="Fiery comet heading toward 210 degrees at angle 0, a short pink tail.")
def kometa2spr(s):
    for f in range(4):
        comet(s, 300 * f, f, "#ffe0a0", MAGENTA, 160)


def twinkle(s, frames, col):
    for f in range(frames):
        cx = 40 + 80 * f
        k = math.sin(math.pi * (f + 0.5) / frames)
        if k < 0.05:
            continue
        s.glow(cx, 40, 38 * k, col, 0.55 * k, core="#ffffff")
        r = 34 * k
        d = (f"M{num(cx)} {num(40 - r)} Q{num(cx + 3)} {num(37)} {num(cx + r)} 40 "
             f"Q{num(cx + 3)} 43 {num(cx)} {num(40 + r)} Q{num(cx - 3)} 43 {num(cx - r)} 40 "
             f"Q{num(cx - 3)} 37 {num(cx)} {num(40 - r)}Z")
        s.path(d, fill=col, fill_opacity=0.9)
        s.circle(cx, 40, 4 * k + 1, fill="#ffffff")


@look("starspr", 80, 80, frames=8, speed=0.25, note="Twinkling star: flares up and fades, white-blue.")
def starspr(s):
    twinkle(s, 8, "#cfe8ff")


@look("star1spr", 80, 80, frames=8, speed=0.25, note="Twinkling star: a quick golden glint.")
def star1spr(s):
    twinkle(s, 8, "#ffe6a0")


def ufo(s, ox, f, body, dome, lights):
    """A saucer flying right at angle 0, dome up, about 560 px wide; drawn with heavy
    strokes because the menu shows it at a tenth of its size."""
    cx, cy = ox + 300, 190
    s.glow(cx, cy + 40, 300, dome, 0.25, ry=150)
    s.ellipse(cx, cy - 40, 120, 110, fill=mix(dome, "#ffffff", 0.3), fill_opacity=0.9, stroke=OUT, stroke_width=22)
    s.ellipse(cx + 30, cy - 80, 34, 26, fill="#ffffff", fill_opacity=0.7)
    hull = s.linear(0, cy - 40, 0, cy + 70, [(0, mix(body, "#ffffff", 0.4)), (1, darker(body, 0.4))])
    s.ellipse(cx, cy + 20, 270, 70, fill=hull, stroke=OUT, stroke_width=24)
    s.path(f"M{cx - 230} {cy + 20} Q{cx} {cy + 70} {cx + 230} {cy + 20}", stroke=darker(body, 0.5),
           stroke_width=14, fill="none")
    for i in range(6):
        x = cx - 190 + i * 76
        on = (i + f) % 2 == 0
        c = lights if on else darker(lights, 0.55)
        if on:
            s.glow(x, cy + 30, 40, lights, 0.6)
        s.circle(x, cy + 30, 17, fill=c, stroke=OUT, stroke_width=8)
    # a thruster trail behind it, to the left
    s.path(f"M{cx - 270} {cy + 20} L{cx - 300} {cy}", stroke=CYAN, stroke_width=18, stroke_opacity=0.4,
           stroke_linecap="round")


@look("nlofon2spr", 600, 330, frames=2, speed=0.1,
      note="Small UFO of the backdrop flying right at angle 0 (shown at 0.07 to 0.09).")
def nlofon2spr(s):
    for f in range(2):
        with frame(s, f):
            ufo(s, 600 * f, f, "#9aa8d8", CYAN, YELLOW)


@look("nlofon3spr", 600, 330, frames=2, speed=0.1,
      note="UFO of the backdrop flying right at angle 0, magenta hull (shown at 0.07 to 0.2).")
def nlofon3spr(s):
    for f in range(2):
        with frame(s, f):
            ufo(s, 600 * f, f, "#d86ac8", GREEN, "#ff8a2a")


@look("astronautmenu", 150, 170, frames=2, speed=0.05,
      note="The astronaut floating over the menu, waving, a soft glow from its jetpack.")
def astronautmenu(s):
    for f in range(2):
        ox = 150 * f
        s.glow(ox + 75, 90, 72, CYAN, 0.18)
        with group(s, f"translate({ox + 80},{92}) scale(1.15) rotate({-8 if f else -4})"):
            astronaut(s, wave=True, jet_glow=True)


# -- buttons -----------------------------------------------------------------

def icon_play(s, x, y, k, col, pressed=False, gold=False):
    c = look_colour(col, pressed)
    s.glow(x, y, 58 * k, c, 0.4)
    tri = [(x - 22 * k, y - 34 * k), (x + 34 * k, y), (x - 22 * k, y + 34 * k)]
    fill = s.linear(0, y - 34 * k, 0, y + 34 * k, [(0, mix(c, "#ffffff", 0.5)), (1, darker(c, 0.15))])
    s.path(poly_d(tri), fill=fill, stroke=OUT, stroke_width=6, stroke_linejoin="round")
    s.path(f"M{num(x - 14 * k)} {num(y - 20 * k)} L{num(x + 6 * k)} {num(y - 8 * k)}", stroke="#ffffff",
           stroke_width=4, stroke_opacity=0.7, stroke_linecap="round")
    if gold:
        for dx, dy, r in ((-46, -30, 3.2), (44, -36, 2.6), (40, 34, 2.2), (-50, 30, 2)):
            sparkle(s, x + dx * k, y + dy * k, r, "#fff3a8")


for _name, _accent, _pressed, _gold, _what in (
        ("play_button_spr", GREEN, False, False, "Play button."),
        ("play_button_spr1", GREEN, True, False, "Play button, pressed."),
        ("play_button_sprgold", YELLOW, False, True, "Play button in gold: the first flight waits.")):
    def _reg(name=_name, accent=_accent, pressed=_pressed, gold=_gold, what=_what):
        @look(name, 180, 160, shape="box", note=what)
        def draw(s):
            cx, cy = tile(s, 180, 160, accent, pressed=pressed, r=40)
            if gold:
                s.glow(cx, cy, 80, YELLOW, 0.3)
            icon_play(s, cx, cy, 1.0, accent, pressed, gold)
    _reg()


def icon_shop(s, x, y, k, col, pressed=False):
    c = look_colour(col, pressed)
    s.glow(x, y, 50 * k, c, 0.35)
    # a shopping bag with a kryptonite crystal
    s.path(f"M{num(x - 14 * k)} {num(y - 14 * k)} V{num(y - 22 * k)} A14 14 0 0 1 {num(x + 14 * k)} "
           f"{num(y - 22 * k)} V{num(y - 14 * k)}", fill="none", stroke=OUT, stroke_width=10, stroke_linecap="round")
    s.path(f"M{num(x - 14 * k)} {num(y - 14 * k)} V{num(y - 22 * k)} A14 14 0 0 1 {num(x + 14 * k)} "
           f"{num(y - 22 * k)} V{num(y - 14 * k)}", fill="none", stroke="#ffffff", stroke_width=4,
           stroke_linecap="round")
    bag = [(x - 30 * k, y - 16 * k), (x + 30 * k, y - 16 * k), (x + 34 * k, y + 32 * k), (x - 34 * k, y + 32 * k)]
    fill = s.linear(0, y - 16 * k, 0, y + 32 * k, [(0, mix(c, "#ffffff", 0.35)), (1, darker(c, 0.25))])
    s.path(poly_d(bag), fill=fill, stroke=OUT, stroke_width=4.5, stroke_linejoin="round")
    kryptonite(s, x, y + 6 * k, 0.55 * k)


def icon_gear(s, x, y, k, col, pressed=False):
    c = look_colour(col, pressed)
    s.glow(x, y, 50 * k, c, 0.35)
    pts = []
    for i in range(8):
        a = i * 45
        for da, r in ((-14, 26), (-9, 36), (9, 36), (14, 26)):
            pts.append(polar(x, y, r * k, a + da))
    fill = s.linear(0, y - 36 * k, 0, y + 36 * k, [(0, mix(c, "#ffffff", 0.4)), (1, darker(c, 0.2))])
    s.path(poly_d(pts), fill=fill, stroke=OUT, stroke_width=4.5, stroke_linejoin="round")
    s.circle(x, y, 11 * k, fill=look_colour(BG1, pressed), stroke=OUT, stroke_width=4)


for _name, _accent, _pressed, _icon, _what in (
        ("buttonmagazspr1", MAGENTA, False, icon_shop, "Shop button."),
        ("buttonmagazspr2", MAGENTA, True, icon_shop, "Shop button, pressed."),
        ("settingbuttonspr1", CYAN, False, icon_gear, "Settings button."),
        ("settingbuttonspr2", CYAN, True, icon_gear, "Settings button, pressed.")):
    def _reg(name=_name, accent=_accent, pressed=_pressed, icon=_icon, what=_what):
        @look(name, 130, 130, shape="box", note=what)
        def draw(s):
            cx, cy = tile(s, 130, 130, accent, pressed=pressed)
            icon(s, cx, cy, 0.95, accent, pressed)
    _reg()
