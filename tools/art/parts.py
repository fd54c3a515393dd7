"""Figures shared by several looks: the astronaut, the rescue ship, the black
hole, starfields, neon letters and button tiles. Each draws around its own
origin (0, 0); place it with a group transform."""

import math

from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED, WHITE,
                    group, polar, circle_pts, star_pts, smooth_closed, poly_d, clip,
                    rounded_rect_d, ring_sector_pts, mix, grey, darker, num)


def capsule(s, a, b, width, fill, outline=3.5):
    """A limb: a round-capped bar with the dark outline."""
    p = [a, b]
    s.line(p, stroke=OUT, stroke_width=width + 2 * outline, stroke_linecap="round")
    s.line(p, stroke=fill, stroke_width=width, stroke_linecap="round")


# -- the astronaut -----------------------------------------------------------

def astronaut(s, wave=True, o=3.5, jet_glow=False):
    """The hero in a white suit with a cyan visor and a jetpack, about 110 px
    tall around (0, 0), facing slightly right."""
    ol = dict(stroke=OUT, stroke_width=o, stroke_linejoin="round")
    suit = s.linear(-30, -20, 26, 40, [(0, "#ffffff"), (0.6, "#e3e9f6"), (1, "#a9b7d4")])
    pack = s.linear(-46, 0, -16, 0, [(0, "#56628a"), (1, "#8b98c2")])
    # jetpack on the back
    s.path(poly_d([(-42, 26), (-22, 26), (-25, 38), (-39, 38)]), fill="#3a4266", **ol)
    if jet_glow:
        s.glow(-32, 44, 16, YELLOW, 0.9, core="#ffffff")
    s.rect(-46, -20, 28, 50, rx=10, fill=pack, **ol)
    s.rect(-40, -12, 7, 22, rx=3.5, fill=CYAN)
    s.circle(-27, 20, 3, fill=MAGENTA)
    # back arm and legs
    capsule(s, (-16, 2), (-28, 22), 13, "#c9d3e8", o)
    capsule(s, (-9, 26), (-13, 45), 15, "#d5ddef", o)
    capsule(s, (9, 26), (15, 43), 15, "#e6ecf8", o)
    s.path("M-21 42 h16 v6 a4 4 0 0 1 -4 4 h-10 a4 4 0 0 1 -4 -4Z", fill="#5a6690", **ol)
    s.path("M7 40 h17 v6 a4 4 0 0 1 -4 4 h-10 a4 4 0 0 1 -4 -4Z", fill="#5a6690", **ol)
    # torso
    s.rect(-23, -10, 46, 42, rx=16, fill=suit, **ol)
    s.rect(-11, 2, 22, 15, rx=4, fill=BG2, stroke=OUT, stroke_width=2)
    s.circle(-5, 9.5, 3, fill=CYAN)
    s.circle(3, 9.5, 3, fill=YELLOW)
    s.path("M-22 24 H22", stroke=CYAN, stroke_width=4, stroke_linecap="round")
    # front arm: waving, or held out when jetting
    if wave:
        capsule(s, (18, 2), (31, -14), 13, "#eef2fb", o)
        s.circle(33, -18, 7.5, fill="#5a6690", **ol)
    else:
        capsule(s, (18, 2), (30, 16), 13, "#eef2fb", o)
        s.circle(31, 19, 7.5, fill="#5a6690", **ol)
    # helmet with visor and a friendly face behind it
    s.circle(-12, -50, 2.2, fill=OUT)
    s.line([(-11, -44), (-16, -55)], stroke=OUT, stroke_width=6, stroke_linecap="round")
    s.line([(-11, -44), (-16, -55)], stroke="#b9c6de", stroke_width=2.5, stroke_linecap="round")
    s.circle(-16.5, -57, 4.2, fill=YELLOW, stroke=OUT, stroke_width=2)
    s.circle(0, -26, 26, fill=suit, **ol)
    visor = s.linear(0, -42, 10, -12, [(0, "#1a3a7a"), (0.55, "#0f2050"), (1, "#0b1030")])
    s.ellipse(6, -26, 18.5, 14.5, fill=visor, stroke=CYAN, stroke_width=2.5)
    s.ellipse(1, -27, 3, 4, fill=WHITE)
    s.ellipse(12, -27, 3, 4, fill=WHITE)
    s.circle(1.8, -26.2, 1.5, fill=OUT)
    s.circle(12.8, -26.2, 1.5, fill=OUT)
    s.path("M2 -19 Q7 -15 12 -19", stroke=WHITE, stroke_width=2, fill="none", stroke_linecap="round")
    s.ellipse(-3, -21, 3, 1.8, fill=MAGENTA, fill_opacity=0.5)
    s.path("M-6 -35 Q0 -40 9 -39", stroke=WHITE, stroke_width=2.5, fill="none",
           stroke_linecap="round", stroke_opacity=0.8)


# -- the rescue ship ---------------------------------------------------------

def ship(s, o=4, beam=True):
    """The big friendly rescue ship, about 350 x 210 around (0, 0), its
    docking bay at the bottom centre."""
    ol = dict(stroke=OUT, stroke_width=o, stroke_linejoin="round")
    hull = s.linear(0, -60, 0, 64, [(0, "#f2f4ff"), (0.45, "#c9cdf0"), (1, "#6d6fb0")])
    pod = s.linear(0, 10, 0, 60, [(0, "#b9bde8"), (1, "#55579a")])
    glass = s.linear(-40, -100, 30, -40, [(0, "#b8fbff"), (0.4, CYAN), (1, "#1a5a9a")])
    if beam:
        s.path("M-30 96 L30 96 L62 110 L-62 110Z", fill=s.linear(0, 96, 0, 110, [(0, CYAN, 0.5), (1, CYAN, 0)]))
    # side engine pods with fins
    for sx in (-1, 1):
        s.path(poly_d([(sx * 118, 8), (sx * 176, 28), (sx * 170, 52), (sx * 120, 48)]), fill=pod, **ol)
        s.glow(sx * 172, 40, 10, MAGENTA, 0.9, core="#ffffff")
        s.path(poly_d([(sx * 96, -40), (sx * 150, -82), (sx * 160, -76), (sx * 140, -30)]), fill="#8e7be0", **ol)
    # bridge dome
    s.path("M-62 -56 C-62 -96 -30 -104 0 -104 C30 -104 62 -96 62 -56Z", fill=glass, **ol)
    s.path("M-40 -66 C-38 -86 -20 -94 0 -95", stroke=WHITE, stroke_width=5, stroke_opacity=0.7,
           fill="none", stroke_linecap="round")
    s.line([(0, -104), (0, -112)], stroke=OUT, stroke_width=3)
    s.circle(0, -113, 3.5, fill=RED, stroke=OUT, stroke_width=1.5)
    # main hull
    s.path("M-170 12 C-170 -38 -110 -60 0 -60 C110 -60 170 -38 170 12 C170 46 110 64 0 64 "
           "C-110 64 -170 46 -170 12Z", fill=hull, **ol)
    s.path("M-160 -4 C-120 -30 120 -30 160 -4", stroke=WHITE, stroke_width=4, stroke_opacity=0.6,
           fill="none", stroke_linecap="round")
    s.path("M-166 26 C-110 44 110 44 166 26", stroke=CYAN, stroke_width=7, fill="none")
    s.path("M-166 26 C-110 44 110 44 166 26", stroke=OUT, stroke_width=1.5, fill="none", stroke_opacity=0.6)
    # portholes
    for i in range(-4, 5):
        x = i * 30
        y = -6 + abs(i) * 1.5
        s.circle(x, y, 9, fill="#ffe98a" if i % 2 else YELLOW, stroke=OUT, stroke_width=3)
        s.circle(x - 3, y - 3, 2.5, fill=WHITE, fill_opacity=0.8)
    # docking bay under the hull
    bay = s.linear(0, 60, 0, 98, [(0, "#8d90cc"), (1, "#4e4f90")])
    s.path("M-76 48 L76 48 L58 98 L-58 98Z", fill=bay, **ol)
    s.path("M-36 98 L-36 78 A14 14 0 0 1 -22 64 L22 64 A14 14 0 0 1 36 78 L36 98Z",
           fill=s.linear(0, 64, 0, 98, [(0, "#0b1030"), (1, "#1d6f9a")]), **ol)
    s.path("M-26 96 L-26 80 A8 8 0 0 1 -18 72 L18 72 A8 8 0 0 1 26 80 L26 96",
           stroke=CYAN, stroke_width=2.5, fill="none", stroke_opacity=0.9)
    for sx in (-1, 1):
        s.circle(sx * 48, 80, 5, fill=GREEN if sx > 0 else YELLOW, stroke=OUT, stroke_width=2)
    # navigation lights
    s.circle(-150, 6, 5, fill=RED, stroke=OUT, stroke_width=2)
    s.circle(150, 6, 5, fill=GREEN, stroke=OUT, stroke_width=2)


SHIP_POLY = [[-160, 0], [-120, -42], [-52, -84], [0, -94], [52, -84], [120, -42], [160, 0],
             [150, 34], [52, 92], [-52, 92], [-150, 34]]


# -- the black hole ----------------------------------------------------------

def black_hole(s, rot=0.0, r_core=108, r_out=236, arms=3, dust=True, seed=7):
    """A dark core with a violet and magenta accretion swirl; rot turns the swirl."""
    import random
    rng = random.Random(seed)
    s.glow(0, 0, r_out, "#5b1a8a", 0.75, core="#2a0a44", mid=0.6)
    disk = s.radial(0, 0, r_out, [(0, "#ffffff"), (0.44, "#ffd0f6"), (0.5, MAGENTA),
                                  (0.72, "#8a3cff", 0.8), (1, "#2a1b4d", 0)])
    for k in range(arms):
        base = rot + k * 360 / arms
        outer, inner = [], []
        n = 40
        for i in range(n + 1):
            t = i / n
            ang = base + t * 250
            r = r_core + 4 + (r_out - 10 - r_core) * (1 - t) ** 1.1
            w = 10 + 34 * math.sin(math.pi * min(1, t * 1.3)) * (1 - 0.5 * t)
            outer.append(polar(0, 0, r + w * 0.5, ang))
            inner.append(polar(0, 0, max(r_core - 2, r - w * 0.5), ang))
        s.path(poly_d(outer + inner[::-1]), fill=disk, opacity=0.85)
    if dust:
        for i in range(26):
            r = rng.uniform(r_core + 12, r_out - 14)
            a0 = rot + rng.uniform(0, 360)
            span = rng.uniform(18, 55)
            p0, p1 = polar(0, 0, r, a0), polar(0, 0, r * 0.93, a0 + span)
            col = rng.choice([MAGENTA, "#c9a0ff", "#ffffff", CYAN])
            s.path(f"M{num(p0[0])} {num(p0[1])} A{num(r)} {num(r)} 0 0 1 {num(p1[0])} {num(p1[1])}",
                   stroke=col, stroke_width=rng.uniform(1.2, 3), stroke_opacity=rng.uniform(0.35, 0.8),
                   fill="none", stroke_linecap="round")
    s.glow(0, 0, r_core + 22, "#ffb0f0", 0.9, core="#ffffff", mid=0.8)
    core = s.radial(0, 0, r_core, [(0, "#000000"), (0.85, "#03010a"), (1, "#12062a")])
    s.circle(0, 0, r_core, fill=core)
    s.circle(0, 0, r_core + 3, fill="none", stroke="#ffe0fb", stroke_width=3, stroke_opacity=0.9)
    s.circle(0, 0, r_core + 8, fill="none", stroke=MAGENTA, stroke_width=3, stroke_opacity=0.55)


# -- starfields --------------------------------------------------------------

STAR_COLOURS = ["#ffffff", "#ffffff", "#dfe9ff", "#bfe3ff", "#fff3c8", "#ffd6f4"]


def sparkle(s, x, y, r, col="#ffffff", alpha=1.0):
    """A bright star: a soft glow with a four-pointed glint."""
    s.glow(x, y, r * 3.2, col, 0.45 * alpha, core="#ffffff")
    d = (f"M{num(x)} {num(y - r * 2.6)} Q{num(x + r * .28)} {num(y - r * .28)} {num(x + r * 2.6)} {num(y)} "
         f"Q{num(x + r * .28)} {num(y + r * .28)} {num(x)} {num(y + r * 2.6)} "
         f"Q{num(x - r * .28)} {num(y + r * .28)} {num(x - r * 2.6)} {num(y)} "
         f"Q{num(x - r * .28)} {num(y - r * .28)} {num(x)} {num(y - r * 2.6)}Z")
    s.path(d, fill=col, fill_opacity=alpha)
    s.circle(x, y, r * 0.6, fill="#ffffff", fill_opacity=alpha)


def starfield(s, rng, x0, y0, w, h, small=220, medium=40, big=6, wrap=False, margin=8, alpha=1.0):
    """Stars of several sizes in a rectangle; with wrap, a star near the top or
    bottom edge is drawn again one height away so the picture tiles vertically."""

    def put(fn, x, y, reach):
        ys = [y]
        if wrap:
            if y - reach < y0:
                ys.append(y + h)
            if y + reach > y0 + h:
                ys.append(y - h)
        for yy in ys:
            fn(x, yy)

    for _ in range(small):
        x, y = rng.uniform(x0 + 2, x0 + w - 2), rng.uniform(y0, y0 + h)
        r = rng.uniform(0.5, 1.25)
        c = rng.choice(STAR_COLOURS)
        op = rng.uniform(0.35, 0.95) * alpha
        put(lambda xx, yy: s.circle(xx, yy, r, fill=c, fill_opacity=op), x, y, r)
    for _ in range(medium):
        x, y = rng.uniform(x0 + 8, x0 + w - 8), rng.uniform(y0, y0 + h)
        r = rng.uniform(1.4, 2.3)
        c = rng.choice(STAR_COLOURS)
        op = rng.uniform(0.6, 1) * alpha

        def med(xx, yy, r=r, c=c, op=op):
            s.glow(xx, yy, r * 3, c, 0.35 * op)
            s.circle(xx, yy, r, fill=c, fill_opacity=op)
        put(med, x, y, r * 3)
    for _ in range(big):
        x, y = rng.uniform(x0 + margin + 10, x0 + w - margin - 10), rng.uniform(y0, y0 + h)
        r = rng.uniform(2.2, 3.4)
        c = rng.choice(STAR_COLOURS)
        put(lambda xx, yy: sparkle(s, xx, yy, r, c, alpha), x, y, r * 3.3)


def nebula(s, rng, cx, cy, size, colours, alpha=0.3, blobs=7, wrap_h=None, y0=0, stretch=2.2):
    """A soft cloud made of overlapping round and stretched glows; with wrap_h a
    glow that crosses the top or bottom edge is drawn again one height away."""
    for _ in range(blobs):
        x = cx + rng.gauss(0, size * 0.45)
        y = cy + rng.gauss(0, size * 0.35)
        r = size * rng.uniform(0.3, 0.7)
        ry = r / rng.uniform(1, stretch)
        rot = rng.uniform(-60, 60)
        col = rng.choice(colours)
        a = alpha * rng.uniform(0.5, 1)
        ys = [y]
        if wrap_h:
            if y - r < y0:
                ys.append(y + wrap_h)
            if y + r > y0 + wrap_h:
                ys.append(y - wrap_h)
        for yy in ys:
            s.glow(x, yy, r, col, a, mid=0.4, ry=ry, rot=rot)


# -- neon letters ------------------------------------------------------------

# Strokes of each letter in a 60 x 100 cell (polylines).
LETTERS = {
    "J": [[(12, 0), (60, 0)], [(44, 0), (44, 70), (40, 88), (26, 100), (12, 96), (2, 82)]],
    "E": [[(56, 0), (4, 0), (4, 100), (56, 100)], [(4, 50), (44, 50)]],
    "T": [[(0, 0), (60, 0)], [(30, 0), (30, 100)]],
    "F": [[(58, 0), (6, 0), (6, 100)], [(6, 50), (46, 50)]],
    "A": [[(0, 100), (30, 0), (60, 100)], [(11, 64), (49, 64)]],
    "L": [[(6, 0), (6, 100), (56, 100)]],
}


def neon_word(s, word, x, y, cell_w, cell_h, gap, colours, width=12):
    """A word in neon tubes: wide faint strokes for the glow, the coloured tube,
    a white core. Returns the total width."""
    sx, sy = cell_w / 60, cell_h / 100
    layers = [(width * 3.2, 0.12, None), (width * 2.0, 0.25, None), (width + 5, 1, OUT),
              (width, 1, None), (width * 0.35, 0.9, "#ffffff")]
    for lw, op, fixed in layers:
        for i, ch in enumerate(word):
            col = fixed or colours[i % len(colours)]
            ox = x + i * (cell_w + gap)
            for stroke in LETTERS[ch]:
                p = [(ox + px * sx, y + py * sy) for px, py in stroke]
                s.line(p, stroke=col, stroke_width=lw, stroke_opacity=op,
                       stroke_linecap="round", stroke_linejoin="round")
    return len(word) * cell_w + (len(word) - 1) * gap


# -- button tiles ------------------------------------------------------------

def tile(s, w, h, accent, pressed=False, off=False, r=None, lift=8):
    """A rounded tile the size of its frame with a 3D base. Pressed tiles are
    darker and sit lower; unavailable ones are grey. Returns the tile's
    centre (x, y) for the icon."""
    r = r if r is not None else min(w, h) * 0.24
    m = 5
    face_h = h - 2 * m - lift
    dy = lift - 2 if pressed else 0
    top, bot, edge = BG2, BG1, accent
    base = darker(accent, 0.55)
    if off:
        top, bot, edge, base = "#4a4c56", "#33353d", "#9a9ea8", "#26272d"
    if pressed:
        top, bot, edge = darker(top, 0.3), darker(bot, 0.3), darker(edge, 0.25)
        base = darker(base, 0.3)
    y0 = m + dy
    s.path(rounded_rect_d(m, m + lift, w - 2 * m, face_h, r), fill=base, stroke=OUT, stroke_width=4)
    face = s.linear(0, y0, 0, y0 + face_h, [(0, mix(top, "#ffffff", 0.08)), (1, bot)])
    s.path(rounded_rect_d(m, y0, w - 2 * m, face_h, r), fill=face, stroke=OUT, stroke_width=4)
    s.path(rounded_rect_d(m + 5, y0 + 5, w - 2 * m - 10, face_h - 10, r - 4), fill="none",
           stroke=edge, stroke_width=3, stroke_opacity=0.95)
    if not pressed:
        s.path(f"M{num(m + r)} {num(y0 + 9)} H{num(w - m - r)}", stroke="#ffffff", stroke_width=3,
               stroke_opacity=0.18, stroke_linecap="round")
    return (w / 2, y0 + face_h / 2)


def look_colour(c, pressed=False, off=False):
    """An icon colour as it shows on an idle, pressed or unavailable tile."""
    if off:
        return grey(c)
    if pressed:
        return darker(c, 0.25)
    return c


def frame_glow(s, ox, w, h, cx, cy, rx, ry, col, alpha, core=None):
    """A soft elliptical glow that stays inside one frame of a strip: a rect
    covering the frame, painted with a radial gradient in a squashed group."""
    sx, sy = rx / 100, ry / 100
    with group(s, f"translate({num(cx)},{num(cy)}) scale({num(sx)},{num(sy)})"):
        g = s.radial(0, 0, 100, [(0, core or col, alpha), (0.45, col, alpha * 0.55), (1, col, 0)])
        x0, y0 = (ox - cx) / sx, (0 - cy) / sy
        s.rect(x0, y0, w / sx, h / sy, fill=g)


def backdrop(s, ox, w, h, stops):
    """A frame-sized vertical gradient."""
    s.rect(ox, 0, w, h, fill=s.linear(0, 0, 0, h, stops))
