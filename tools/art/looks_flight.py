"""Looks of a campaign level: the astronaut and its flash, hazards, the black
hole, the ship, backgrounds, warnings, the game-over overlay and its buttons,
the bonus buttons and the shield."""

import math
import random

from registry import look
from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED, WHITE,
                    group, frame, polar, circle_pts, star_pts, smooth_closed, smooth_open, poly_d, clip,
                    rect_pts, rounded_rect_d, mix, grey, darker, num, lerp, plates)
from parts import (astronaut, ship, SHIP_POLY, black_hole, starfield, nebula, sparkle, tile,
                   look_colour, capsule)


# -- the astronaut and its effects -----------------------------------------

@look("astronavt_spr", 128, 128, shape="circle", radius=40,
      note="The astronaut (drawn at half size in flight).")
def astronavt_spr(s):
    with group(s, "translate(66,68)"):
        astronaut(s)


def ease_out(t):
    return 1 - (1 - t) ** 2


@look("vspishka", 96, 96, frames=36, speed=1.0, origin=(48, 48),
      note="Jet flash: white so that the flash colour tints it; the plume points from the "
           "origin toward 220 degrees (lower left) and fades out by frame 33.")
def vspishka(s):
    # Everything stays within 47 px of the origin so that no frame bleeds into the next.
    puff = s.radial(0, 0, 1, [(0, "#ffffff"), (0.5, "#eceef3", 0.8), (1, "#d0d4dc", 0)])
    smoke = s.radial(0, 0, 1, [(0, "#e4e7ee", 0.9), (0.6, "#c8ccd6", 0.5), (1, "#b8bcc8", 0)])
    cone = s.linear(2, 0, 46, 0, [(0, "#ffffff"), (0.45, "#ffffff", 0.85), (1, "#e0e3ea", 0)])
    rng = random.Random(36)
    puffs = [(rng.uniform(0.55, 1.0), rng.uniform(-7, 7), rng.uniform(0.8, 1.2), i * 1.2) for i in range(6)]
    streaks = [(-14, 1.0), (0, 1.25), (13, 0.9)]
    for k in range(36):
        g = ease_out(min(1.0, (k + 1) / 7))
        with group(s, f"translate({48 + 96 * k},48) rotate(140)"):
            # the cone of the jet, brightest at the nozzle
            a = 1.0 if k < 6 else max(0.0, 1 - (k - 6) / 16)
            if a > 0:
                ln = 16 + 28 * g
                w = 5 + 9 * g
                s.path(f"M2 -4 L{num(ln * .7)} {num(-w)} Q{num(ln)} {num(-w * .8)} {num(ln)} 0 "
                       f"Q{num(ln)} {num(w * .8)} {num(ln * .7)} {num(w)} L2 4Z", fill=cone, opacity=a)
            # smoke puffs drifting out and fading
            for sp, lat, sz, delay in puffs:
                age = k - delay
                if age < 0:
                    continue
                fade = max(0.0, 1 - age / (30 - delay))
                if fade <= 0:
                    continue
                d = 10 + 30 * sp * ease_out(min(1, age / 18))
                r = (5 + 7 * min(1, age / 14)) * sz
                d = min(d, 46 - r)
                s.add(f'<circle r="1" fill="{smoke if age > 8 else puff}" '
                      f'transform="translate({num(d)},{num(lat * (0.4 + 0.6 * g))}) scale({num(r)})" '
                      f'opacity="{num(fade * 0.95)}"/>')
            # the flash at the nozzle
            if k < 9:
                f = 1 - k / 9
                r = 8 + 10 * g
                s.add(f'<circle r="1" fill="{puff}" transform="translate(9,0) scale({num(r)})" '
                      f'opacity="{num(f)}"/>')
                spikes = []
                for j in range(10):
                    rr = r * (1.5 if j % 2 == 0 else 0.5)
                    spikes.append(polar(9, 0, rr, j * 36 + 18))
                s.poly(spikes, fill="#ffffff", opacity=f * 0.9)
            # speed streaks
            if 1 <= k < 16:
                f = 1 - (k - 1) / 15
                for ang, sp in streaks:
                    d0 = min(14 + k * 2.2 * sp, 38)
                    p0, p1 = polar(0, 0, d0, ang), polar(0, 0, min(d0 + 9, 46), ang)
                    s.line([p0, p1], stroke="#ffffff", stroke_width=2, stroke_linecap="round", stroke_opacity=f)


@look("vzriv", 128, 128, frames=16, speed=0.5, shape="circle", radius=50,
      note="Explosion: a burst that fades out over its last frames.")
def vzriv(s):
    fire = s.radial(0, 0, 1, [(0, "#ffffff"), (0.22, "#fff3a8"), (0.48, YELLOW, 0.95),
                              (0.72, ORANGE, 0.7), (0.9, MAGENTA, 0.3), (1, MAGENTA, 0)])
    lump = s.radial(0, 0, 1, [(0, "#fff6c0"), (0.5, ORANGE, 0.9), (1, "#ff3b7a", 0)])
    smoke = s.radial(0, 0, 1, [(0, "#5a3d7a", 0.8), (0.6, "#3a2a5a", 0.5), (1, "#2a1b4d", 0)])
    rng = random.Random(16)
    lumps = [(i * 45 + rng.uniform(-15, 15), rng.uniform(0.6, 1.2), rng.uniform(0.6, 1.25)) for i in range(8)]
    chunks = [(i * 60 + rng.uniform(-15, 15), rng.uniform(0.8, 1.05), rng.uniform(3, 5.5)) for i in range(6)]
    for k in range(16):
        t = k / 15
        e = ease_out(min(1, t * 1.6))
        fade = 1.0 if t < 0.45 else max(0.0, 1 - (t - 0.45) / 0.55)
        with group(s, f"translate({64 + 128 * k},64)"):
            if t > 0.25:
                for ang, dist, sz in lumps[:5]:
                    x, y = polar(0, 0, 18 + 26 * e * dist, ang + 20)
                    r = 14 + 10 * t
                    s.add(f'<circle r="1" fill="{smoke}" transform="translate({num(x)},{num(y)}) '
                          f'scale({num(min(r, 62 - math.hypot(x, y)))})" opacity="{num(fade * 0.8)}"/>')
            s.add(f'<circle r="1" fill="{fire}" transform="scale({num(20 + 38 * e)})" '
                  f'opacity="{num(fade)}"/>')
            for ang, dist, sz in lumps:
                x, y = polar(0, 0, 8 + 24 * e * dist, ang)
                r = (9 + 9 * e) * sz
                r = min(r, 62 - math.hypot(x, y))
                s.add(f'<circle r="1" fill="{lump}" transform="translate({num(x)},{num(y)}) scale({num(r)})" '
                      f'opacity="{num(fade * (1 - 0.4 * t))}"/>')
            if k < 8:
                q = k / 7
                ring_r = 18 + 42 * ease_out(q)
                s.circle(0, 0, ring_r, fill="none", stroke="#fff3a8", stroke_width=1 + 5 * (1 - q),
                         stroke_opacity=0.8 * (1 - q))
            if k < 7:
                q = k / 6
                burst = [polar(0, 0, (22 + 30 * ease_out(q)) * (1 if j % 2 == 0 else 0.45) *
                               (0.8 + 0.2 * ((j * 7) % 3)), j * 22.5 + 5) for j in range(16)]
                s.poly(burst, fill="#fff6c0", opacity=0.9 * (1 - q))
            if k >= 1:
                for ang, dist, sz in chunks:
                    x, y = polar(0, 0, min(14 + 44 * ease_out(t) * dist, 58), ang)
                    p = [polar(x, y, sz * (1 if i % 2 else 0.7), ang * 3 + i * 72 + k * 25) for i in range(5)]
                    s.poly(p, fill="#3a2a4a", stroke=ORANGE, stroke_width=1.5, opacity=fade)
            if k < 4:
                s.add(f'<circle r="1" fill="{fire}" transform="scale({num(30 - 5 * k)})"/>')


@look("dira", 480, 480, frames=4, speed=0.1, shape="circle", radius=170,
      note="Black hole: the accretion swirl turns through its four frames.")
def dira(s):
    for k in range(4):
        with frame(s, k), group(s, f"translate({240 + 480 * k},240)"):
            black_hole(s, rot=k * 30)


@look("korabl", 360, 220, shape="polygon", points=SHIP_POLY,
      note="Rescue ship; its docking bay is at the bottom centre.")
def korabl(s):
    with group(s, "translate(180,110)"):
        ship(s)


# -- hazards -----------------------------------------------------------------

ROCK = "rock"
ICE = "ice"
MOLTEN = "molten"
METAL = "metal"
CRYSTAL = "crystal"

# number: (frame size, kind, base colour, seed)
ASTEROIDS = {
    109: (72, ROCK, "#8a7a70", 1),
    111: (80, ROCK, "#a85a4a", 2),
    112: (60, ROCK, "#7d8296", 3),
    113: (90, ICE, "#9fe3ff", 4),
    114: (100, MOLTEN, "#4a2026", 5),
    115: (88, METAL, "#7f8fb0", 6),
    121: (64, ROCK, "#8a62b0", 7),
    122: (76, ROCK, "#c8a068", 8),
    123: (110, ROCK, "#8e8ea8", 9),
    124: (84, ICE, "#e6f4ff", 10),
    125: (96, MOLTEN, "#5a1a3a", 11),
    130: (120, CRYSTAL, "#5a4a7a", 12),
    131: (70, ROCK, "#6aa07a", 13),
    132: (104, ROCK, "#9a6a4a", 14),
    134: (130, MOLTEN, "#3a1a22", 15),
}


def asteroid(s, size, kind, base, seed):
    """A lumpy spinning rock around (0, 0); returns its drawn mean radius."""
    rng = random.Random(seed)
    R = size * 0.39
    n = 11
    outline = [polar(0, 0, R * rng.uniform(0.86, 1.04), i * 360 / n + rng.uniform(-9, 9)) for i in range(n)]
    light = mix(base, "#ffffff", 0.45)
    dark = mix(base, "#0b1030", 0.6)
    rock = base
    if kind == MOLTEN:
        s.glow(0, 0, size * 0.5, ORANGE, 0.6, core="#ffcf6a", mid=0.6)
        light, base, dark = "#fff3a8", ORANGE, "#c8301a"
    if kind == ICE:
        s.glow(0, 0, size * 0.5, CYAN, 0.35, mid=0.65)
        dark = mix(base, "#3a6ab0", 0.55)
    if kind == CRYSTAL:
        s.glow(0, 0, size * 0.5, MAGENTA, 0.3, mid=0.65)
    fill = s.radial(-R * 0.35, -R * 0.4, R * 1.6, [(0, light), (0.45, base), (1, dark)])
    d = smooth_closed(outline)
    s.path(d, fill=fill, stroke=OUT, stroke_width=max(3, size / 28), stroke_linejoin="round")
    # craters, facets and cracks, spread around and kept well inside the silhouette
    def spots(n, r0, r1):
        a0 = rng.uniform(0, 360)
        for i in range(n):
            yield a0 + i * 360 / n + rng.uniform(-20, 20), R * rng.uniform(r0, r1)

    if kind in (ROCK, METAL, CRYSTAL):
        n = 3 + size // 40
        craters = [(0.0, R * rng.uniform(0, 0.2), R * rng.uniform(0.2, 0.28))]
        craters += [(a, d, R * rng.uniform(0.1, 0.2)) for a, d in spots(n, 0.45, 0.6)]
        for a, dist, cr in craters:
            dist = min(dist, R * 0.8 - cr)
            x, y = polar(0, 0, dist, a)
            s.ellipse(x, y, cr, cr * 0.88, fill=mix(base, "#0b1030", 0.3), fill_opacity=0.9)
            s.path(f"M{num(x - cr)} {num(y)} A{num(cr)} {num(cr * .88)} 0 0 1 {num(x + cr)} {num(y)} "
                   f"A{num(cr * 1.05)} {num(cr * .7)} 0 0 0 {num(x - cr)} {num(y)}Z",
                   fill=mix(base, "#0b1030", 0.55), fill_opacity=0.8)
            s.path(f"M{num(x - cr * .9)} {num(y + cr * .35)} A{num(cr)} {num(cr * .88)} 0 0 0 {num(x + cr * .9)} "
                   f"{num(y + cr * .35)}", stroke=light, stroke_width=max(1.2, size / 70), stroke_opacity=0.8,
                   fill="none", stroke_linecap="round")
    if kind == METAL:
        for i in range(3):
            y = -R * 0.4 + i * R * 0.4
            w = math.sqrt(max(0, (R * 0.75) ** 2 - y * y))
            s.path(f"M{num(-w)} {num(y)} Q0 {num(y + R * .12)} {num(w)} {num(y)}", stroke="#dfe8ff",
                   stroke_width=1.5, stroke_opacity=0.45, fill="none")
        s.circle(-R * 0.35, -R * 0.35, R * 0.12, fill="#ffffff", fill_opacity=0.7)
    if kind == ICE:
        for a, d in spots(5, 0.3, 0.55):
            x, y = polar(0, 0, d, a)
            z = R * rng.uniform(0.18, 0.3)
            p = [polar(x, y, z * rng.uniform(0.7, 1), a + j * 72 + rng.uniform(-15, 15)) for j in range(5)]
            s.poly(p, fill="#ffffff", fill_opacity=0.28, stroke="#ffffff", stroke_width=1, stroke_opacity=0.5)
        for a, d in spots(3, 0.1, 0.2):
            p = [polar(0, 0, d, a), polar(0, 0, R * 0.45, a + rng.uniform(-25, 25)),
                 polar(0, 0, R * 0.72, a + rng.uniform(-25, 25))]
            s.line(p, stroke="#3a8ad0", stroke_width=1.4, stroke_opacity=0.7, stroke_linejoin="round")
        s.ellipse(-R * 0.35, -R * 0.42, R * 0.22, R * 0.1, fill="#ffffff", fill_opacity=0.85,
                  transform=f"rotate(-35 {num(-R * .35)} {num(-R * .42)})")
    if kind == MOLTEN:
        # dark crust plates floating on glowing lava
        crust = s.radial(-R * 0.35, -R * 0.4, R * 1.6, [(0, mix(rock, "#ffffff", 0.2)), (0.5, rock),
                                                       (1, mix(rock, "#000000", 0.5))])
        for cell in plates(rng, R * 0.9, n=5 + size // 45, gap=0.85):
            s.path(smooth_closed(cell), fill=crust, stroke=mix(rock, "#000000", 0.5),
                   stroke_width=1.2)
    if kind == CRYSTAL:
        for a, d in spots(5, 0.2, 0.55):
            x, y = polar(0, 0, d, a)
            h = rng.uniform(R * 0.16, R * 0.3)
            rot = f"rotate({num(a + rng.uniform(40, 140))} {num(x)} {num(y)})"
            p = [(x, y - h), (x + h * 0.45, y), (x, y + h * 0.8), (x - h * 0.45, y)]
            s.poly(p, fill=CYAN, stroke=OUT, stroke_width=1.5, transform=rot)
            s.poly([(x, y - h), (x + h * 0.45, y), (x, y)], fill="#ffffff", fill_opacity=0.5, transform=rot)
    s.path(d, fill="none", stroke=OUT, stroke_width=max(3, size / 28), stroke_linejoin="round")
    # rim light on the lit side
    s.path(f"M{num(-R * .8)} {num(-R * .1)} Q{num(-R * .7)} {num(-R * .75)} {num(-R * .05)} {num(-R * .8)}",
           stroke="#ffffff", stroke_width=max(1.5, size / 45), stroke_opacity=0.35, fill="none",
           stroke_linecap="round")
    return R


def register_asteroid(num_, size, kind, base, seed):
    R = size * 0.39
    note = {ROCK: "rocky", ICE: "icy", MOLTEN: "molten", METAL: "iron", CRYSTAL: "crystal-studded"}[kind]

    @look(f"vrag{num_}", size, size, shape="circle", radius=round(R * 0.86),
          note=f"Hazard {num_}: a {note} asteroid (spins).")
    def draw(s):
        with group(s, f"translate({size / 2},{size / 2})"):
            asteroid(s, size, kind, base, seed)


for _n, _a in ASTEROIDS.items():
    register_asteroid(_n, *_a)


def shard_outline(w, h, k=1.0):
    return [(k * (w / 2 - 3), 0), (k * w * 0.12, k * (-h / 2 + 4)), (k * (-w / 2 + 12), k * -h * 0.3),
            (k * (-w / 2 + 4), 0), (k * (-w / 2 + 12), k * h * 0.3), (k * w * 0.12, k * (h / 2 - 4))]


def shard(s, w, h, col, seed):
    """An elongated crystal shard pointing right (+x)."""
    rng = random.Random(seed)
    for i in range(4):
        s.glow(-w * 0.25 + i * w * 0.15, 0, h * 0.55, col, 0.22)
    for i in range(5):
        x = -w / 2 + 3 + i * 5 + rng.uniform(-2, 2)
        y = rng.uniform(-h * 0.25, h * 0.25)
        s.circle(x, y, rng.uniform(1, 2), fill=mix(col, "#ffffff", 0.5), fill_opacity=0.7 - i * 0.1)
    o = shard_outline(w, h)
    light, dark = mix(col, "#ffffff", 0.55), mix(col, "#0b1030", 0.45)
    top = s.linear(0, -h / 2, 0, 0, [(0, light), (1, col)])
    s.path(poly_d(o), fill=dark, stroke=OUT, stroke_width=3, stroke_linejoin="round")
    s.poly([o[0], o[1], o[2], o[3]], fill=top)
    s.poly([o[0], (w * 0.12, 0), o[1]], fill="#ffffff", fill_opacity=0.45)
    s.poly([o[0], o[5], (w * 0.12, 0)], fill=mix(col, "#000000", 0.2), fill_opacity=0.7)
    s.line([o[3], (w * 0.12, 0), o[0]], stroke=mix(col, "#ffffff", 0.7), stroke_width=1.5)
    s.line([o[1], (w * 0.12, 0), o[5]], stroke=OUT, stroke_width=1, stroke_opacity=0.5)
    s.path(poly_d(o), fill="none", stroke=OUT, stroke_width=3, stroke_linejoin="round")
    s.circle(w * 0.3, -h * 0.1, 1.8, fill="#ffffff")


for _n, (_w, _h, _c, _seed) in {116: (120, 48, MAGENTA, 21), 117: (100, 40, CYAN, 22)}.items():
    def _reg(n=_n, w=_w, h=_h, c=_c, seed=_seed):
        @look(f"vrag{n}", w, h, shape="polygon",
              points=[[round(x), round(y)] for x, y in shard_outline(w, h, 0.88)],
              note=f"Hazard {n}: a crystal shard pointing right (drawn at its heading).")
        def draw(s):
            with group(s, f"translate({w / 2},{h / 2})"):
                shard(s, w, h, c, seed)
    _reg()


def ufo(s, w, h, hull, dome, mean=False, stripes=False):
    """A saucer flying right (+x), dome up, tilted nose-down a little."""
    # speed streaks behind it
    streak = s.linear(-w / 2, 0, -w * 0.15, 0, [(0, "#ffffff", 0), (1, "#ffffff", 0.5)])
    for dy, ln in ((-h * 0.05, 0.36), (h * 0.12, 0.3), (h * 0.28, 0.22)):
        s.path(f"M{num(-w / 2 + 2)} {num(dy)} H{num(-w / 2 + 2 + w * ln)}", stroke=streak, stroke_width=3,
               stroke_linecap="round")
    with group(s, "rotate(6)"):
        rx, ry = w * 0.43, h * 0.17
        cy = h * 0.1
        glowc = RED if mean else GREEN
        s.glow(0, cy + ry * 1.4, w * 0.22, glowc, 0.55)
        # under-hull
        s.ellipse(0, cy + ry * 0.7, rx * 0.55, ry * 1.0, fill=darker(hull, 0.45), stroke=OUT, stroke_width=3)
        # dome
        dg = s.linear(-rx * 0.4, cy - h * 0.45, rx * 0.3, cy, [(0, mix(dome, "#ffffff", 0.6)), (1, dome)])
        dr = rx * 0.42
        s.path(f"M{num(-dr + 4)} {num(cy - ry * .4)} C{num(-dr + 4)} {num(cy - h * .52)} {num(dr + 6)} "
               f"{num(cy - h * .52)} {num(dr + 6)} {num(cy - ry * .4)}Z", fill=dg, stroke=OUT, stroke_width=3)
        if mean:
            # a narrow angry eye looking ahead
            ex, ey = dr * 0.45, cy - h * 0.24
            s.path(f"M{num(ex - 11)} {num(ey)} Q{num(ex)} {num(ey - 9)} {num(ex + 12)} {num(ey - 3)} "
                   f"Q{num(ex)} {num(ey + 7)} {num(ex - 11)} {num(ey)}Z", fill=YELLOW, stroke=OUT, stroke_width=2)
            s.circle(ex + 4, ey - 2, 3.2, fill=OUT)
            s.line([(ex - 13, ey - 9), (ex + 10, ey - 11)], stroke=OUT, stroke_width=3, stroke_linecap="round")
        else:
            s.ellipse(dr * 0.35, cy - h * 0.22, 5, 6, fill=GREEN, stroke=OUT, stroke_width=2)
            s.circle(dr * 0.45, cy - h * 0.23, 2, fill=OUT)
            s.path(f"M{num(-dr * .4)} {num(cy - h * .3)} Q{num(-dr * .1)} {num(cy - h * .42)} {num(dr * .3)} "
                   f"{num(cy - h * .4)}", stroke="#ffffff", stroke_width=2.5, stroke_opacity=0.7, fill="none",
                   stroke_linecap="round")
        # disc
        hg = s.linear(0, cy - ry, 0, cy + ry, [(0, mix(hull, "#ffffff", 0.5)), (0.5, hull),
                                               (1, darker(hull, 0.4))])
        if mean:
            for sx in (-1, 1):
                s.poly([(sx * (rx - 6), cy - 4), (sx * (rx + 9), cy + 2), (sx * (rx - 6), cy + 8)],
                       fill="#c8ccd8", stroke=OUT, stroke_width=2.5, stroke_linejoin="round")
        s.ellipse(0, cy, rx, ry, fill=hg, stroke=OUT, stroke_width=3.5)
        if stripes:
            for i in range(-3, 4):
                x = i * rx * 0.26
                s.poly([(x - 5, cy - ry * 0.55), (x + 3, cy - ry * 0.55), (x + 7, cy + ry * 0.55),
                        (x - 1, cy + ry * 0.55)], fill=YELLOW, fill_opacity=0.9)
            s.ellipse(0, cy, rx, ry, fill="none", stroke=OUT, stroke_width=3.5)
        lights = YELLOW if not mean else RED
        for i in range(-3, 4):
            x = i * rx * 0.25
            y = cy + ry * 0.25 * math.sqrt(max(0, 1 - (x / rx) ** 2))
            s.circle(x, y, 3.2, fill=lights if i % 2 else "#ffffff", stroke=OUT, stroke_width=1.5)
        if mean:
            s.circle(rx - 6, cy, 4, fill=RED, stroke=OUT, stroke_width=1.5)
            s.glow(rx - 6, cy, 10, RED, 0.7)


def ufo_poly(w, h):
    k = 0.9
    cy = h * 0.1
    return [[round(k * x), round(k * y + cy * 0.2)] for x, y in
            [(-w * 0.42, cy - 6), (-w * 0.2, cy - h * 0.3), (0, cy - h * 0.44), (w * 0.22, cy - h * 0.36),
             (w * 0.43, cy + 2), (w * 0.2, cy + h * 0.3), (-w * 0.2, cy + h * 0.26)]]


UFOS = {
    118: (110, 72, "#8fa0c8", CYAN, False, False, "a crossing saucer"),
    135: (124, 78, "#b070d8", "#ffa8f0", False, False, "a crossing saucer"),
    133: (104, 70, "#6a6f80", RED, True, False, "an aiming saucer"),
    136: (130, 84, "#3a3f52", "#ff6a3a", True, True, "a big aiming saucer (comes from the side)"),
}

for _n, _u in UFOS.items():
    def _reg(n=_n, u=_u):
        w, h, hull, dome, mean, stripes, what = u

        @look(f"vrag{n}", w, h, shape="polygon", points=ufo_poly(w, h),
              note=f"Hazard {n}: {what}, drawn flying right with its dome up.")
        def draw(s):
            with group(s, f"translate({w / 2},{h / 2})"):
                ufo(s, w, h, hull, dome, mean, stripes)
    _reg()


# -- backgrounds -------------------------------------------------------------

# base colour, nebula colours, seed
FONS = [
    ("#070b22", ["#1e4fa8", "#2b8fd0", "#39e6ff"], 200),
    ("#0b0820", ["#6a1e9a", "#b0309a", "#ff4fd8"], 201),
    ("#04121a", ["#0e6a6a", "#1a9a7a", "#4dff88"], 202),
    ("#120810", ["#8a2a2a", "#c0502a", "#ff8a2a"], 203),
    ("#080a26", ["#2a1b7a", "#6a2aa0", "#ff7ac8"], 204),
    ("#0e0c12", ["#7a5a1a", "#a0702a", "#ffd23f"], 205),
    ("#060a1e", ["#2a3aa0", "#5a2ab0", "#39e6ff"], 206),
    ("#050f14", ["#1a6a4a", "#5a2a8a", "#2aa0a0"], 207),
    ("#0a0618", ["#a02a8a", "#2a4ab0", "#ff4fd8"], 208),
]


def register_fon(i, base, cols, seed):
    @look(f"fon{200 + i}", 600, 1200, origin=(0, 0),
          note=f"Background {200 + i}: a starfield that tiles vertically.")
    def draw(s):
        rng = random.Random(seed)
        s.rect(0, 0, 600, 1200, fill=base)
        for _ in range(3):
            cx, cy = rng.uniform(40, 560), rng.uniform(0, 1200)
            nebula(s, rng, cx, cy, rng.uniform(280, 420), cols[:2], alpha=0.22, blobs=5, wrap_h=1200)
        for _ in range(4):
            cx, cy = rng.uniform(60, 540), rng.uniform(0, 1200)
            nebula(s, rng, cx, cy, rng.uniform(120, 200), cols, alpha=0.17, blobs=5, wrap_h=1200, stretch=4)
        if i in (2, 6):
            # a faint band of the galaxy across the field
            for k in range(14):
                t = k / 13
                nebula(s, rng, lerp(-40, 640, t), lerp(900, 250, t), 120, cols[1:], alpha=0.07,
                       blobs=2, wrap_h=1200)
        starfield(s, rng, 0, 0, 600, 1200, small=280, medium=50, big=7, wrap=True)


for _i, (_b, _c, _sd) in enumerate(FONS):
    register_fon(_i, _b, _c, _sd)


# -- side warnings -----------------------------------------------------------

def warning_triangle(s, x, y, size):
    h = size * 0.87
    p = [(x, y - h * 0.6), (x + size / 2, y + h * 0.4), (x - size / 2, y + h * 0.4)]
    s.glow(x, y, size * 0.95, RED, 0.6)
    s.path(poly_d(p), fill=YELLOW, stroke=OUT, stroke_width=size * 0.16, stroke_linejoin="round")
    s.path(poly_d(p), fill="none", stroke=YELLOW, stroke_width=size * 0.07, stroke_linejoin="round")
    s.path(f"M{num(x - size * .05)} {num(y - h * .28)} L{num(x + size * .05)} {num(y - h * .28)} "
           f"L{num(x + size * .03)} {num(y + h * .1)} L{num(x - size * .03)} {num(y + h * .1)}Z",
           fill=OUT, stroke=OUT, stroke_width=size * 0.03, stroke_linejoin="round")
    s.circle(x, y + h * 0.24, size * 0.055, fill=OUT)


def alarm(s, mirror):
    t = "matrix(-1 0 0 1 600 0)" if mirror else None
    with group(s, t):
        band = s.linear(0, 0, 150, 0, [(0, RED, 0.85), (0.25, RED, 0.45), (1, RED, 0)])
        s.rect(0, 0, 150, 1200, fill=band)
        pulse = s.linear(0, 0, 0, 1200, [(0, "#ff8090", 0), (0.5, "#ffb0c0", 1), (1, "#ff8090", 0)])
        s.rect(0, 0, 7, 1200, fill=pulse)
        warning_triangle(s, 62, 600, 96)
        for y in (420, 780):
            for j in range(3):
                x = 30 + j * 26
                s.path(f"M{x} {y - 22} L{x + 18} {y} L{x} {y + 22}", stroke=OUT, stroke_width=13,
                       stroke_linecap="round", stroke_linejoin="round", fill="none", stroke_opacity=0.8)
                s.path(f"M{x} {y - 22} L{x + 18} {y} L{x} {y + 22}", stroke="#ff5060" if j else "#ffd0d6",
                       stroke_width=7, stroke_linecap="round", stroke_linejoin="round", fill="none",
                       stroke_opacity=0.55 + 0.2 * j)


@look("alarmL", 600, 1200, note="Warning over the whole view: too far left (arrows point back right).")
def alarmL(s):
    alarm(s, False)


@look("alarmR", 600, 1200, note="Warning over the whole view: too far right (arrows point back left).")
def alarmR(s):
    alarm(s, True)


# -- game over ---------------------------------------------------------------

@look("gameover_spr", 600, 1200,
      note="Game-over veil; the statistics are written over its calm band at the top.")
def gameover_spr(s):
    s.rect(0, 0, 600, 1200, fill="#04061a", fill_opacity=0.62)
    vign = s.radial(300, 560, 760, [(0, "#000000", 0), (0.6, "#000000", 0.1), (1, "#000000", 0.6)])
    s.rect(0, 0, 600, 1200, fill=vign)
    # The band holds four lines of figures (the tournament adds its score to the three).
    s.path(rounded_rect_d(70, 96, 460, 368, 34), fill="#05081c", fill_opacity=0.75, stroke="#4a3a8a",
           stroke_width=3, stroke_opacity=0.8)
    # a cracked helmet drifting away under it, its signal broken
    cx, cy = 300, 620
    s.glow(cx, cy, 210, RED, 0.35)
    with group(s, f"rotate(-14 {cx} {cy})"):
        shell = s.linear(cx - 80, cy - 90, cx + 60, cy + 90, [(0, "#ffffff"), (0.6, "#cdd5e8"), (1, "#7f8db0")])
        s.path(f"M{cx - 70} {cy + 58} L{cx + 70} {cy + 58} L{cx + 60} {cy + 84} L{cx - 60} {cy + 84}Z",
               fill="#5a6690", stroke=OUT, stroke_width=5, stroke_linejoin="round")
        s.circle(cx, cy, 86, fill=shell, stroke=OUT, stroke_width=6)
        visor = s.linear(cx, cy - 60, cx + 20, cy + 50, [(0, "#2a2a5a"), (1, "#0b1030")])
        s.ellipse(cx + 10, cy, 62, 50, fill=visor, stroke="#8a8fa8", stroke_width=5)
        crack = [(cx - 30, cy - 44), (cx - 4, cy - 14), (cx - 20, cy + 2), (cx + 16, cy + 22), (cx + 6, cy + 46)]
        s.line(crack, stroke="#ffffff", stroke_width=3.5, stroke_linejoin="round")
        s.line([(cx - 4, cy - 14), (cx + 30, cy - 30), (cx + 52, cy - 20)], stroke="#ffffff", stroke_width=2.5,
               stroke_linejoin="round")
        s.line([(cx - 20, cy + 2), (cx - 44, cy + 16)], stroke="#ffffff", stroke_width=2.5)
        s.line([(cx + 16, cy + 22), (cx + 50, cy + 18)], stroke="#ffffff", stroke_width=2)
        s.path(f"M{cx - 30} {cy - 34} Q{cx - 10} {cy - 44} {cx + 20} {cy - 42}", stroke="#ffffff",
               stroke_width=4, stroke_opacity=0.35, fill="none", stroke_linecap="round")
        # the antenna, bent
        s.line([(cx - 50, cy - 66), (cx - 62, cy - 104), (cx - 42, cy - 122)], stroke=OUT, stroke_width=7,
               stroke_linejoin="round", stroke_linecap="round")
        s.line([(cx - 50, cy - 66), (cx - 62, cy - 104), (cx - 42, cy - 122)], stroke="#9aa4c0", stroke_width=3,
               stroke_linejoin="round", stroke_linecap="round")
        s.circle(cx - 42, cy - 122, 7, fill=RED, stroke=OUT, stroke_width=3)
    # the signal, broken
    ox, oy = cx + 96, cy - 92
    for i, r in enumerate((26, 44, 62)):
        for a0, a1 in ((-92, -62), (-50, -6)):
            p0, p1 = polar(ox, oy, r, a0 + i * 6), polar(ox, oy, r, a1 - i * 4)
            s.path(f"M{num(p0[0])} {num(p0[1])} A{r} {r} 0 0 1 {num(p1[0])} {num(p1[1])}", stroke=RED,
                   stroke_width=7, stroke_linecap="round", fill="none", stroke_opacity=0.85 - i * 0.2)
    s.circle(ox, oy, 6, fill=RED, fill_opacity=0.85)
    # shards of glass floating off
    rng = random.Random(99)
    for _ in range(7):
        x, y = cx + rng.uniform(80, 190), cy + rng.uniform(-60, 90)
        a = rng.uniform(0, 360)
        z = rng.uniform(6, 13)
        s.poly([polar(x, y, z, a), polar(x, y, z * 0.5, a + 120), polar(x, y, z * 0.7, a + 230)],
               fill="#bfe3ff", fill_opacity=0.75, stroke=OUT, stroke_width=1.5)


# -- icons -------------------------------------------------------------------

def icon_shield(s, x, y, k, col, pressed=False, off=False):
    c = look_colour(col, pressed, off)
    hi = look_colour("#ffffff", pressed, off)
    d = (f"M{num(x)} {num(y - 30 * k)} L{num(x + 26 * k)} {num(y - 20 * k)} C{num(x + 26 * k)} {num(y + 6 * k)} "
         f"{num(x + 16 * k)} {num(y + 22 * k)} {num(x)} {num(y + 32 * k)} C{num(x - 16 * k)} {num(y + 22 * k)} "
         f"{num(x - 26 * k)} {num(y + 6 * k)} {num(x - 26 * k)} {num(y - 20 * k)}Z")
    if not off:
        s.glow(x, y, 44 * k, c, 0.45)
    fill = s.linear(x - 20 * k, y - 30 * k, x + 20 * k, y + 30 * k, [(0, mix(c, "#ffffff", 0.5)), (1, darker(c, 0.3))])
    s.path(d, fill=fill, stroke=OUT, stroke_width=4, stroke_linejoin="round")
    s.path(f"M{num(x)} {num(y - 22 * k)} L{num(x)} {num(y + 22 * k)} M{num(x - 17 * k)} {num(y - 10 * k)} "
           f"L{num(x + 17 * k)} {num(y - 10 * k)}", stroke=hi, stroke_width=5 * k, stroke_opacity=0.8,
           stroke_linecap="round")


def icon_bomb(s, x, y, k, col, pressed=False, off=False):
    c = look_colour(col, pressed, off)
    if not off:
        s.glow(x, y, 46 * k, c, 0.5)
    for i in range(8):
        a = i * 45 + 22
        p0, p1 = polar(x, y, 28 * k, a), polar(x, y, 40 * k, a)
        s.line([p0, p1], stroke=look_colour(YELLOW, pressed, off), stroke_width=4 * k, stroke_linecap="round")
    body = s.radial(x - 8 * k, y - 6 * k, 30 * k, [(0, look_colour("#8a8fb0", pressed, off)),
                                                   (1, look_colour("#1a1d30", pressed, off))])
    s.circle(x, y + 4 * k, 24 * k, fill=body, stroke=OUT, stroke_width=4)
    s.rect(x + 8 * k, y - 26 * k, 12 * k, 10 * k, rx=2, fill=look_colour("#5a6080", pressed, off), stroke=OUT,
           stroke_width=3, transform=f"rotate(35 {num(x + 14 * k)} {num(y - 21 * k)})")
    s.path(f"M{num(x + 18 * k)} {num(y - 26 * k)} Q{num(x + 24 * k)} {num(y - 38 * k)} {num(x + 32 * k)} "
           f"{num(y - 34 * k)}", stroke=look_colour("#c8a070", pressed, off), stroke_width=3.5, fill="none",
           stroke_linecap="round")
    s.circle(x + 33 * k, y - 34 * k, 6 * k, fill=c, stroke=OUT, stroke_width=2)
    s.circle(x + 33 * k, y - 34 * k, 2.5 * k, fill=look_colour("#fff3a8", pressed, off))
    s.ellipse(x - 9 * k, y - 6 * k, 7 * k, 4 * k, fill="#ffffff", fill_opacity=0.45,
              transform=f"rotate(-35 {num(x - 9 * k)} {num(y - 6 * k)})")


def icon_clock(s, x, y, k, col, pressed=False, off=False):
    c = look_colour(col, pressed, off)
    if not off:
        s.glow(x, y, 44 * k, c, 0.45)
    s.rect(x - 7 * k, y - 40 * k, 14 * k, 9 * k, rx=3, fill=c, stroke=OUT, stroke_width=3)
    s.circle(x, y + 2 * k, 30 * k, fill=c, stroke=OUT, stroke_width=4)
    s.circle(x, y + 2 * k, 23 * k, fill=look_colour("#eafff2", pressed, off), stroke=OUT, stroke_width=2.5)
    for i in range(12):
        p0, p1 = polar(x, y + 2 * k, 19 * k, i * 30), polar(x, y + 2 * k, (15 if i % 3 == 0 else 17) * k, i * 30)
        s.line([p0, p1], stroke=OUT, stroke_width=2.2 if i % 3 == 0 else 1.4)
    s.line([(x, y + 2 * k), (x, y - 14 * k)], stroke=OUT, stroke_width=4, stroke_linecap="round")
    s.line([(x, y + 2 * k), (x + 11 * k, y + 8 * k)], stroke=OUT, stroke_width=4, stroke_linecap="round")
    s.circle(x, y + 2 * k, 3.5 * k, fill=look_colour(RED, pressed, off))
    # slow-motion trail on the left
    for i, dy in enumerate((-10, 2, 14)):
        s.line([(x - 50 * k, y + dy * k), (x - 36 * k + i * 2, y + dy * k)], stroke=c, stroke_width=4 * k,
               stroke_linecap="round", stroke_opacity=0.8)


def icon_restart(s, x, y, k, col, pressed=False, off=False):
    c = look_colour(col, pressed, off)
    s.glow(x, y, 50 * k, c, 0.35)
    d = f"{arc(x, y, 30 * k, -60, 220)}"
    s.path(d, stroke=OUT, stroke_width=18 * k, fill="none", stroke_linecap="round")
    s.path(d, stroke=c, stroke_width=10 * k, fill="none", stroke_linecap="round")
    tip = polar(x, y, 30 * k, -60)
    p = [(tip[0] + 16 * k, tip[1] - 2 * k), (tip[0] - 8 * k, tip[1] - 16 * k), (tip[0] - 4 * k, tip[1] + 12 * k)]
    s.path(poly_d(p), fill=c, stroke=OUT, stroke_width=4, stroke_linejoin="round")


def arc(cx, cy, r, a0, a1):
    p0, p1 = polar(cx, cy, r, a0), polar(cx, cy, r, a1)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return f"M{num(p1[0])} {num(p1[1])} A{num(r)} {num(r)} 0 {large} 0 {num(p0[0])} {num(p0[1])}"


def icon_home(s, x, y, k, col, pressed=False, off=False):
    c = look_colour(col, pressed, off)
    s.glow(x, y, 50 * k, c, 0.35)
    roof = [(x - 36 * k, y - 2 * k), (x, y - 34 * k), (x + 36 * k, y - 2 * k)]
    s.path(poly_d([(x - 24 * k, y - 8 * k), (x + 24 * k, y - 8 * k), (x + 24 * k, y + 30 * k),
                   (x - 24 * k, y + 30 * k)]), fill=c, stroke=OUT, stroke_width=4, stroke_linejoin="round")
    s.rect(x - 8 * k, y + 8 * k, 16 * k, 22 * k, rx=3, fill=look_colour(BG1, pressed, off), stroke=OUT,
           stroke_width=3)
    s.line(roof, stroke=OUT, stroke_width=16 * k, stroke_linecap="round", stroke_linejoin="round")
    s.line(roof, stroke=mix(c, "#ffffff", 0.35), stroke_width=8 * k, stroke_linecap="round",
           stroke_linejoin="round")
    s.rect(x + 14 * k, y - 30 * k, 8 * k, 14 * k, fill=c, stroke=OUT, stroke_width=3)


def icon_heart(s, x, y, k, col, pressed=False, off=False):
    c = look_colour(col, pressed, off)
    d = (f"M{num(x)} {num(y + 28 * k)} C{num(x - 40 * k)} {num(y + 2 * k)} {num(x - 36 * k)} {num(y - 30 * k)} "
         f"{num(x - 14 * k)} {num(y - 28 * k)} C{num(x - 6 * k)} {num(y - 28 * k)} {num(x)} {num(y - 20 * k)} "
         f"{num(x)} {num(y - 14 * k)} C{num(x)} {num(y - 20 * k)} {num(x + 6 * k)} {num(y - 28 * k)} "
         f"{num(x + 14 * k)} {num(y - 28 * k)} C{num(x + 36 * k)} {num(y - 30 * k)} {num(x + 40 * k)} "
         f"{num(y + 2 * k)} {num(x)} {num(y + 28 * k)}Z")
    if not off:
        s.glow(x, y, 52 * k, c, 0.45)
    fill = s.linear(x - 30 * k, y - 28 * k, x + 20 * k, y + 28 * k, [(0, mix(c, "#ffffff", 0.45)), (1, darker(c, 0.25))])
    s.path(d, fill=fill, stroke=OUT, stroke_width=4.5, stroke_linejoin="round")
    s.path(f"M{num(x - 24 * k)} {num(y - 12 * k)} Q{num(x - 22 * k)} {num(y - 22 * k)} {num(x - 12 * k)} "
           f"{num(y - 22 * k)}", stroke="#ffffff", stroke_width=4 * k, stroke_opacity=0.6, fill="none",
           stroke_linecap="round")


def icon_video(s, x, y, k, col, pressed=False, off=False):
    c = look_colour(col, pressed, off)
    s.path(rounded_rect_d(x - 30 * k, y - 22 * k, 60 * k, 44 * k, 10 * k), fill=look_colour(BG0, pressed, off),
           stroke=c, stroke_width=4)
    s.path(rounded_rect_d(x - 33 * k, y - 25 * k, 66 * k, 50 * k, 12 * k), fill="none", stroke=OUT,
           stroke_width=3)
    s.path(poly_d([(x - 9 * k, y - 13 * k), (x + 15 * k, y), (x - 9 * k, y + 13 * k)]), fill=c, stroke=OUT,
           stroke_width=3, stroke_linejoin="round")


# -- bonus buttons -----------------------------------------------------------

BONUS = [("bon1", CYAN, icon_shield, "shield"), ("bon2", ORANGE, icon_bomb, "explosion"),
         ("bon3", GREEN, icon_clock, "slow-down")]

for _name, _col, _icon, _what in BONUS:
    def _reg(name=_name, col=_col, icon=_icon, what=_what):
        @look(f"{name}minspr", 110, 110, shape="box", note=f"Bonus button: {what}, enabled.")
        def on(s):
            cx, cy = tile(s, 110, 110, col)
            icon(s, cx - 5, cy - 5, 0.78, col)

        @look(f"{name}minchbspr", 110, 110, shape="box", note=f"Bonus button: {what}, disabled (grey).")
        def off(s):
            cx, cy = tile(s, 110, 110, col, off=True)
            icon(s, cx - 5, cy - 5, 0.78, col, off=True)
    _reg()


# -- the shield --------------------------------------------------------------

@look("shit_spr", 170, 170, shape="circle", radius=80,
      note="Shield bubble around the astronaut (translucent).")
def shit_spr(s):
    c = 85
    s.glow(c, c, 85, CYAN, 0.35, mid=0.85)
    body = s.radial(c - 20, c - 24, 100, [(0, "#ffffff", 0.1), (0.55, CYAN, 0.08), (0.8, CYAN, 0.3),
                                          (1, "#b8fbff", 0.7)])
    s.circle(c, c, 79, fill=body)
    s.circle(c, c, 79, fill="none", stroke="#c8fdff", stroke_width=3.5, stroke_opacity=0.9)
    s.circle(c, c, 74, fill="none", stroke=CYAN, stroke_width=2, stroke_opacity=0.5)
    s.path(arc(c, c, 64, 195, 250), stroke="#ffffff", stroke_width=8, stroke_opacity=0.55, fill="none",
           stroke_linecap="round")
    s.path(arc(c, c, 64, 260, 272), stroke="#ffffff", stroke_width=8, stroke_opacity=0.55, fill="none",
           stroke_linecap="round")
    s.path(arc(c, c, 68, 20, 70), stroke=CYAN, stroke_width=4, stroke_opacity=0.6, fill="none",
           stroke_linecap="round")
    # hexagon hints of a force field
    for i in range(6):
        x, y = polar(c, c, 50, i * 60 + 30)
        s.poly(circle_pts(x, y, 12, 6, 30), fill="none", stroke=CYAN, stroke_width=1.2, stroke_opacity=0.25)


# -- game-over buttons -------------------------------------------------------

def button150(s, col, icon, pressed):
    cx, cy = tile(s, 150, 150, col, pressed=pressed)
    icon(s, cx, cy, 1.0, col, pressed=pressed)


@look("restart1_spr", 150, 150, shape="box", note="Restart button (circular arrow).")
def restart1_spr(s):
    button150(s, GREEN, icon_restart, False)


@look("restart2_spr", 150, 150, shape="box", note="Restart button, pressed.")
def restart2_spr(s):
    button150(s, GREEN, icon_restart, True)


@look("sprbuttonmenu", 150, 150, shape="box", note="Menu button (home).")
def sprbuttonmenu(s):
    button150(s, CYAN, icon_home, False)


@look("sprbuttonmenu1", 150, 150, shape="box", note="Menu button, pressed.")
def sprbuttonmenu1(s):
    button150(s, CYAN, icon_home, True)


def revive(s, pressed=False, off=False):
    cx, cy = tile(s, 300, 140, MAGENTA, pressed=pressed, off=off, r=34)
    icon_heart(s, cx - 50, cy, 1.05, "#ff4f7a", pressed, off)
    s.path(f"M{cx - 2} {cy - 4} h18 m-6 -7 l7 7 l-7 7", stroke=look_colour("#ffffff", pressed, off),
           stroke_width=4, fill="none", stroke_linecap="round", stroke_linejoin="round", stroke_opacity=0.8)
    icon_video(s, cx + 62, cy, 1.05, YELLOW, pressed, off)


@look("vozr1_spr", 300, 140, shape="box", note="Revive button: a heart for a video.")
def vozr1_spr(s):
    revive(s)


@look("vozr2_spr", 300, 140, shape="box", note="Revive button, pressed.")
def vozr2_spr(s):
    revive(s, pressed=True)


@look("vozr3_spr", 300, 140, shape="box", note="Revive button, unavailable (no video now).")
def vozr3_spr(s):
    revive(s, off=True)
