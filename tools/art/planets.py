"""The sixteen planets, each its own world, drawn around (0, 0) with radius R.

Surface details are polygons cut to the planet's disc (the loader has no clip
paths), then shaded by one overlay that darkens the lower right."""

import math
import random

from svgkit import (OUT, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED, WHITE, polar, circle_pts,
                    poly_d, clip, mix, darker, num, lerp, group, crack_web)


def sample_closed(points, per=6):
    """Points along a closed Catmull-Rom curve (for shapes that must be cut)."""
    out = []
    n = len(points)
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        for j in range(per):
            t = j / per
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[k]) + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(2)))
    return out


def blob(rng, cx, cy, r, n=9, jitter=0.35, sx=1.0, sy=1.0):
    pts = []
    for i in range(n):
        a = 360 * i / n + rng.uniform(-12, 12)
        rr = r * rng.uniform(1 - jitter, 1 + jitter * 0.6)
        x, y = polar(0, 0, rr, a)
        pts.append((cx + x * sx, cy + y * sy))
    return sample_closed(pts)


class Planet:
    def __init__(self, s, R, seed):
        self.s, self.R = s, R
        self.rng = random.Random(seed)
        self.disc = circle_pts(0, 0, R - 0.5, 120)

    def cut(self, poly, **kw):
        c = clip(poly, self.disc)
        if len(c) >= 3:
            self.s.path(poly_d(c), **kw)

    def halo(self, col, alpha=0.6, k=1.16):
        self.s.glow(0, 0, self.R * k, col, alpha, mid=0.84)

    def base(self, light, mid, dark):
        R = self.R
        g = self.s.radial(-R * 0.35, -R * 0.4, R * 1.55, [(0, light), (0.5, mid), (1, dark)])
        self.s.circle(0, 0, R, fill=g)

    def band(self, y0, y1, col, amp=0.0, freq=2.0, phase=0.0, op=1.0, amp2=None):
        R = self.R
        amp2 = amp if amp2 is None else amp2
        n = 48
        top = [(lerp(-R, R, i / n), y0 + amp * math.sin(freq * i / n * math.pi * 2 + phase)) for i in range(n + 1)]
        bot = [(lerp(R, -R, i / n), y1 + amp2 * math.sin(freq * (n - i) / n * math.pi * 2 + phase + 1.3))
               for i in range(n + 1)]
        self.cut(top + bot, fill=col, fill_opacity=op)

    def shade(self, col="#050818", strength=0.75):
        R = self.R
        g = self.s.radial(-R * 0.4, -R * 0.45, R * 1.75, [(0, col, 0), (0.45, col, 0), (0.78, col, strength * 0.6),
                                                         (1, col, strength)])
        self.s.circle(0, 0, R, fill=g)

    def rim(self, col="#ffffff", op=0.5):
        R = self.R
        p0, p1 = polar(0, 0, R - 6, 160), polar(0, 0, R - 6, 250)
        self.s.path(f"M{num(p0[0])} {num(p0[1])} A{num(R - 6)} {num(R - 6)} 0 0 1 {num(p1[0])} {num(p1[1])}",
                    stroke=col, stroke_width=R * 0.05, stroke_opacity=op, fill="none", stroke_linecap="round")

    def outline(self, w=4):
        self.s.circle(0, 0, self.R, fill="none", stroke=OUT, stroke_width=w)

    def crater(self, x, y, r, col, light, op=0.85):
        s = self.s
        s.ellipse(x, y, r, r * 0.9, fill=col, fill_opacity=op)
        s.path(f"M{num(x - r * .92)} {num(y + r * .25)} A{num(r)} {num(r * .9)} 0 0 0 {num(x + r * .92)} {num(y + r * .25)}",
               stroke=light, stroke_width=max(1.5, r * 0.14), stroke_opacity=0.7, fill="none", stroke_linecap="round")

    def ring(self, rx, ry, width, col, rot, front, op=0.9):
        """Half of a ring: the back half goes under the planet, the front over it."""
        s = self.s
        a0, a1 = (0, 180) if front else (180, 360)
        n = 40
        with group(s, f"rotate({num(rot)})"):
            for k, (w, c, o) in enumerate([(width, col, op), (width * 0.35, mix(col, "#ffffff", 0.4), op)]):
                outer = [(rx * math.cos(math.radians(lerp(a0, a1, i / n))), ry * math.sin(math.radians(lerp(a0, a1, i / n))))
                         for i in range(n + 1)]
                inner_rx, inner_ry = rx - w, ry - w * ry / rx
                if k == 1:
                    off = width * 0.3
                    outer = [(x * (rx - off) / rx, y * (ry - off * ry / rx) / ry) for x, y in outer]
                    inner_rx, inner_ry = rx - off - w, ry - (off + w) * ry / rx
                inner = [(inner_rx * math.cos(math.radians(lerp(a1, a0, i / n))),
                          inner_ry * math.sin(math.radians(lerp(a1, a0, i / n)))) for i in range(n + 1)]
                s.path(poly_d(outer + inner), fill=c, fill_opacity=o)
                if k == 0:
                    for ex, ey in ((rx, ry), (inner_rx, inner_ry)):
                        arc = [(ex * math.cos(math.radians(lerp(a0, a1, i / n))),
                                ey * math.sin(math.radians(lerp(a0, a1, i / n)))) for i in range(n + 1)]
                        s.line(arc, stroke=OUT, stroke_width=3)


# -- the sixteen worlds --------------------------------------------------------

def p1_gas_orange(s):  # поксирис
    p = Planet(s, 138, 101)
    p.halo("#ffb060", 0.45)
    p.base("#ffe6b8", "#f0a860", "#a0502a")
    cols = ["#fff0d0", "#d07a3a", "#f6c27a", "#b85a2a", "#ffe0a8", "#c8703a", "#f0b070"]
    y = -p.R
    for i, c in enumerate(cols * 2):
        h = p.rng.uniform(16, 30)
        p.band(y, y + h, c, amp=p.rng.uniform(2, 5), freq=p.rng.uniform(1.5, 3), phase=i, op=0.85)
        y += h
        if y > p.R:
            break
    s.ellipse(40, 40, 26, 14, fill="#a8402a", stroke="#ffe0c0", stroke_width=3, stroke_opacity=0.6)
    s.ellipse(40, 40, 12, 6, fill="#d8603a")
    p.shade()
    p.rim("#fff4d8")
    p.outline()


def p2_ocean(s):  # ларгон
    p = Planet(s, 136, 102)
    p.halo(CYAN, 0.55)
    p.base("#7ff0ff", "#1a8ad0", "#0a3a80")
    for _ in range(6):
        x, y = p.rng.uniform(-90, 90), p.rng.uniform(-90, 90)
        p.cut(blob(p.rng, x, y, p.rng.uniform(8, 20)), fill="#4fd08a", stroke="#d8f8c0", stroke_width=2)
    # spiral cloud systems
    for cx, cy, r in ((-40, -30, 44), (55, 50, 30)):
        for k in range(3):
            d = "M" + " L".join(f"{num(cx + x)} {num(cy + y)}" for x, y in
                                [polar(0, 0, r * (0.2 + 0.8 * t / 30), k * 120 + t * 11) for t in range(31)])
            s.path(d, stroke="#ffffff", stroke_width=r * 0.16, stroke_opacity=0.75, fill="none", stroke_linecap="round")
    for _ in range(5):
        y = p.rng.uniform(-110, 110)
        x = p.rng.uniform(-60, 60)
        p.cut(blob(p.rng, x, y, 22, n=8, jitter=0.3, sx=2.6, sy=0.35), fill="#ffffff", fill_opacity=0.5)
    p.shade("#021030")
    p.rim("#d0ffff")
    p.outline()


def p3_desert(s):  # окора
    p = Planet(s, 134, 103)
    p.halo("#ffd080", 0.4)
    p.base("#ffe7b0", "#e0a860", "#8a5a30")
    for i in range(9):
        y = -120 + i * 30 + p.rng.uniform(-6, 6)
        p.band(y, y + 7, "#b87a40", amp=7, freq=p.rng.uniform(2, 3.5), phase=i * 1.7, op=0.55)
    for _ in range(6):
        a, d = p.rng.uniform(0, 360), p.rng.uniform(20, 95)
        x, y = polar(0, 0, d, a)
        p.crater(x, y, p.rng.uniform(8, 18), "#a06a38", "#ffe8c0")
    p.cut(blob(p.rng, -30, -105, 40, sy=0.35), fill="#fff4dc", fill_opacity=0.8)
    p.shade("#1a0a08")
    p.rim("#fff0d0")
    p.outline()


def p4_cyber(s):  # кибэрья
    p = Planet(s, 136, 104)
    p.halo(CYAN, 0.5)
    p.base("#5a6aa0", "#262e5a", "#0b1030")
    R = p.R
    for i in range(-6, 7):
        y = i * 20
        w = math.sqrt(max(0, R * R - y * y))
        s.path(f"M{num(-w + 4)} {num(y)} Q0 {num(y + 8)} {num(w - 4)} {num(y)}", stroke="#3a4a8a", stroke_width=1.5,
               fill="none")
    rng = p.rng
    for _ in range(16):
        x, y = rng.uniform(-100, 100), rng.uniform(-100, 100)
        if math.hypot(x, y) > R - 25:
            continue
        pts = [(x, y)]
        for _ in range(3):
            dx, dy = rng.choice([(1, 0), (0, 1), (-1, 0), (0, -1), (0.7, 0.7)])
            ln = rng.uniform(12, 30)
            q = (pts[-1][0] + dx * ln, pts[-1][1] + dy * ln)
            if math.hypot(*q) > R - 12:
                break
            pts.append(q)
        if len(pts) > 1:
            s.line(pts, stroke=CYAN, stroke_width=2.5, stroke_opacity=0.85, stroke_linejoin="round")
            s.circle(pts[-1][0], pts[-1][1], 3.5, fill=rng.choice([CYAN, MAGENTA, YELLOW]))
            s.circle(pts[0][0], pts[0][1], 2.5, fill=CYAN)
    for _ in range(14):
        a, d = rng.uniform(0, 360), rng.uniform(0, R - 18)
        x, y = polar(0, 0, d, a)
        s.rect(x - 3, y - 3, 6, 6, fill=YELLOW, fill_opacity=0.8)
    p.shade("#020410", 0.7)
    p.rim(CYAN, 0.7)
    p.outline()


def p5_toxic(s):  # ксенокон
    p = Planet(s, 136, 105)
    p.halo(GREEN, 0.55)
    p.base("#d8ff7a", "#6ad040", "#1a5a2a")
    for i in range(6):
        y = -110 + i * 40
        p.band(y, y + 18, "#2a8a3a", amp=10, freq=1.5 + i * 0.3, phase=i, op=0.6)
    for _ in range(12):
        a, d = p.rng.uniform(0, 360), p.rng.uniform(0, 110)
        x, y = polar(0, 0, d, a)
        r = p.rng.uniform(4, 11)
        s.circle(x, y, r, fill="#eaff9a", fill_opacity=0.75, stroke="#1a5a2a", stroke_width=1.5)
    s.path("M-60 10 C-40 -20 0 -10 10 20 C20 45 60 40 70 10", stroke="#f4ffb0", stroke_width=6,
           stroke_opacity=0.5, fill="none", stroke_linecap="round")
    p.shade("#031a0a")
    p.rim("#f0ffc0")
    p.outline()


def p6_ice(s):  # юки
    p = Planet(s, 134, 106)
    p.halo("#bfe8ff", 0.6)
    p.base("#ffffff", "#bfe4ff", "#5a8ac8")
    p.cut(blob(p.rng, 0, -118, 80, sy=0.45), fill="#ffffff", fill_opacity=0.9)
    p.cut(blob(p.rng, 10, 122, 70, sy=0.4), fill="#ffffff", fill_opacity=0.8)
    for _ in range(9):
        a, d = p.rng.uniform(0, 360), p.rng.uniform(0, 60)
        pts = [polar(0, 0, d, a)]
        b = a
        for _ in range(4):
            b += p.rng.uniform(-35, 35)
            q = polar(pts[-1][0], pts[-1][1], p.rng.uniform(14, 26), b)
            if math.hypot(*q) > p.R - 10:
                break
            pts.append(q)
        if len(pts) > 1:
            s.line(pts, stroke="#4a8ad8", stroke_width=2.5, stroke_opacity=0.8, stroke_linejoin="round")
    for _ in range(6):
        a, d = p.rng.uniform(0, 360), p.rng.uniform(20, 100)
        x, y = polar(0, 0, d, a)
        p.crater(x, y, p.rng.uniform(6, 12), "#9ccaf0", "#ffffff", 0.7)
    p.shade("#0a1a40", 0.7)
    p.rim("#ffffff", 0.8)
    p.outline()


def p7_ringed(s):  # зифнодора
    p = Planet(s, 100, 107)
    p.ring(165, 44, 34, "#ffb0e8", -16, front=False)
    p.halo(MAGENTA, 0.5)
    p.base("#ffc8f0", "#c050c8", "#4a1a6a")
    for i in range(7):
        y = -90 + i * 26
        p.band(y, y + 11, "#8a2aa0" if i % 2 else "#ffa0e8", amp=3, freq=2, phase=i, op=0.55)
    p.shade("#12041e")
    p.rim("#ffe0ff")
    p.outline()
    p.ring(165, 44, 34, "#ffb0e8", -16, front=True)


def p8_lava(s):  # экзептус
    p = Planet(s, 134, 108)
    p.halo(ORANGE, 0.7, k=1.2)
    p.base("#6a3030", "#3a1418", "#14060a")
    rng = p.rng
    for _ in range(7):
        a, d = rng.uniform(0, 360), rng.uniform(0, 100)
        x, y = polar(0, 0, d, a)
        p.cut(blob(rng, x, y, rng.uniform(18, 30), n=7), fill="#24080c", fill_opacity=0.6)
    for crack in crack_web(rng, p.R, n=14, reach=0.85):
        s.line(crack, stroke=ORANGE, stroke_width=13, stroke_opacity=0.3, stroke_linejoin="round", stroke_linecap="round")
        s.line(crack, stroke=ORANGE, stroke_width=6, stroke_linejoin="round", stroke_linecap="round")
        s.line(crack, stroke="#ffe27a", stroke_width=2, stroke_linejoin="round", stroke_linecap="round")
    for _ in range(3):
        a, d = rng.uniform(0, 360), rng.uniform(30, 90)
        x, y = polar(0, 0, d, a)
        s.glow(x, y, 34, ORANGE, 0.5, core=YELLOW)
    p.shade("#000000", 0.6)
    p.rim("#ffb060", 0.7)
    p.outline()


def p9_flora(s):  # флодилия
    p = Planet(s, 136, 109)
    p.halo("#8affc0", 0.5)
    p.base("#9af0ff", "#2aa0d0", "#0a4a7a")
    for cx, cy, r in ((-50, -40, 62), (60, 20, 52), (-20, 80, 40), (70, -80, 26)):
        p.cut(blob(p.rng, cx, cy, r, n=10), fill="#3ac060", stroke="#1a6a3a", stroke_width=2.5)
        p.cut(blob(p.rng, cx + 6, cy + 4, r * 0.55, n=8), fill="#7ae070")
    rng = p.rng
    for _ in range(22):
        a, d = rng.uniform(0, 360), rng.uniform(0, 110)
        x, y = polar(0, 0, d, a)
        c = rng.choice([MAGENTA, YELLOW, "#ff8ac0", "#ffffff"])
        s.circle(x, y, rng.uniform(2, 4), fill=c, fill_opacity=0.9)
    for _ in range(4):
        y = rng.uniform(-100, 100)
        x = rng.uniform(-50, 50)
        p.cut(blob(rng, x, y, 20, n=8, jitter=0.3, sx=2.6, sy=0.35), fill="#ffffff", fill_opacity=0.55)
    p.shade("#021828")
    p.rim("#e0fff0")
    p.outline()


def p10_crystal(s):  # амилорад
    p = Planet(s, 134, 110)
    p.halo("#c080ff", 0.6)
    R = p.R
    rng = p.rng
    # a faceted globe: rings of triangles on the disc
    cols = ["#ff8af0", "#c050e0", "#8a3ad0", "#ffb8f8", "#a040c0", "#e070ff"]
    pts = [(0, 0)]
    for ring_i, (r, n) in enumerate(((45, 6), (90, 12), (134, 18))):
        off = rng.uniform(0, 30)
        pts += [polar(0, 0, r * (1 if ring_i == 2 else rng.uniform(0.9, 1.05)), off + 360 * i / n) for i in range(n)]
    # fan triangles between consecutive rings
    rings = [pts[1:7], pts[7:19], pts[19:37]]
    tris = [[(0, 0), rings[0][i], rings[0][(i + 1) % 6]] for i in range(6)]
    for a, b in ((rings[0], rings[1]), (rings[1], rings[2])):
        na, nb = len(a), len(b)
        for i in range(nb):
            j = int(i * na / nb)
            tris.append([a[j], b[i], b[(i + 1) % nb]])
            tris.append([a[j], b[(i + 1) % nb], a[(j + 1) % na] if (i + 1) * na // nb != j else a[j]])
    for t in tris:
        cx = sum(x for x, _ in t) / 3
        cy = sum(y for _, y in t) / 3
        light = max(0, min(1, 0.4 - (cx + cy) / (2.4 * R) + rng.uniform(-0.15, 0.15)))
        c = mix(mix(rng.choice(cols), "#2a0a4a", 0.35), "#ffe0ff", light * 0.7)
        p.cut(t, fill=c, stroke="#ffe0ff", stroke_width=1.2, stroke_opacity=0.45, stroke_linejoin="round")
    for _ in range(6):
        x, y = polar(0, 0, rng.uniform(10, 100), rng.uniform(0, 360))
        s.path(f"M{num(x)} {num(y - 8)} L{num(x + 2)} {num(y - 2)} L{num(x + 8)} {num(y)} L{num(x + 2)} {num(y + 2)} "
               f"L{num(x)} {num(y + 8)} L{num(x - 2)} {num(y + 2)} L{num(x - 8)} {num(y)} L{num(x - 2)} {num(y - 2)}Z",
               fill="#ffffff", fill_opacity=0.9)
    p.shade("#12002a", 0.55)
    p.outline()


def p11_storm(s):  # гоктариан
    p = Planet(s, 138, 111)
    p.halo(RED, 0.45)
    p.base("#ffb0a0", "#d04a3a", "#5a1018")
    cols = ["#f08070", "#a02a2a", "#ffc0a8", "#801a22", "#e06050", "#b83a30"]
    y = -p.R
    i = 0
    while y < p.R:
        h = p.rng.uniform(14, 26)
        p.band(y, y + h, cols[i % len(cols)], amp=p.rng.uniform(3, 6), freq=p.rng.uniform(1.5, 3), phase=i, op=0.85)
        y += h
        i += 1
    # the great storm
    for k, (rx, ry, c) in enumerate(((52, 30, "#ffe0c8"), (42, 23, "#e05a3a"), (30, 16, "#ff9a6a"),
                                     (16, 8, "#a02020"))):
        s.ellipse(-20, 38, rx, ry, fill=c, stroke=OUT if k == 0 else "none", stroke_width=2.5)
    s.path("M-62 30 C-50 12 10 12 26 28", stroke="#fff0e0", stroke_width=3, stroke_opacity=0.6, fill="none")
    p.shade("#14020a")
    p.rim("#ffe0d0")
    p.outline()


def p12_twin_moons(s):  # антигон
    p = Planet(s, 112, 112)
    s.path("M-168 40 C-120 90 120 90 168 -20", stroke="#9ab0ff", stroke_width=2, stroke_opacity=0.35,
           fill="none", stroke_dasharray="6 6")
    p.halo("#8aa8ff", 0.5)
    p.base("#c8d8ff", "#5a78c0", "#1a2a5a")
    for i in range(5):
        y = -80 + i * 36
        p.band(y, y + 14, "#3a5aa0", amp=6, freq=1.5, phase=i * 2, op=0.45)
    for _ in range(5):
        a, d = p.rng.uniform(0, 360), p.rng.uniform(10, 80)
        x, y = polar(0, 0, d, a)
        p.crater(x, y, p.rng.uniform(6, 13), "#4a64a8", "#dfe8ff", 0.7)
    p.shade("#040a20")
    p.rim("#eaf0ff")
    p.outline()
    for mx, my, mr, c in ((-120, -108, 30, "#ffd8a8"), (124, 96, 22, "#c8f0e0")):
        m = Planet(s, mr, 200 + mr)
        with group(s, f"translate({mx},{my})"):
            m.halo(c, 0.5, 1.3)
            m.base(mix(c, "#ffffff", 0.6), c, darker(c, 0.6))
            for _ in range(3):
                x, y = polar(0, 0, m.rng.uniform(0, mr * 0.5), m.rng.uniform(0, 360))
                m.crater(x, y, mr * m.rng.uniform(0.15, 0.25), darker(c, 0.25), "#ffffff", 0.7)
            m.shade()
            m.outline(3)


def p13_moon(s):  # мона
    p = Planet(s, 134, 113)
    p.halo("#e0e4f0", 0.4)
    p.base("#ffffff", "#c8ccd8", "#5a5e70")
    p.cut(blob(p.rng, -30, 20, 50, n=8), fill="#9ea2b4", fill_opacity=0.6)
    p.cut(blob(p.rng, 50, -40, 34, n=8), fill="#9ea2b4", fill_opacity=0.5)
    rng = p.rng
    for _ in range(16):
        a, d = rng.uniform(0, 360), rng.uniform(0, 110)
        r = rng.uniform(5, 20)
        d = min(d, p.R - r - 6)
        x, y = polar(0, 0, d, a)
        p.crater(x, y, r, "#8a8ea0", "#ffffff", 0.75)
    p.shade("#05060e", 0.8)
    p.rim("#ffffff", 0.6)
    p.outline()


def p14_sun(s):  # сунид
    p = Planet(s, 122, 114)
    for i in range(16):
        a = i * 22.5
        p0, p1, p2 = polar(0, 0, 120, a - 7), polar(0, 0, 166 if i % 2 else 150, a), polar(0, 0, 120, a + 7)
        s.poly([p0, p1, p2], fill=YELLOW, fill_opacity=0.35)
    s.glow(0, 0, 168, ORANGE, 0.8, core=YELLOW, mid=0.72)
    p.base("#fffbd0", "#ffd23f", "#ff7a1a")
    rng = p.rng
    for _ in range(40):
        a, d = rng.uniform(0, 360), rng.uniform(0, 108)
        x, y = polar(0, 0, d, a)
        s.circle(x, y, rng.uniform(3, 8), fill="#ff9a2a", fill_opacity=0.35)
    for _ in range(4):
        a, d = rng.uniform(0, 360), rng.uniform(20, 90)
        x, y = polar(0, 0, d, a)
        s.ellipse(x, y, rng.uniform(7, 12), rng.uniform(5, 8), fill="#c0501a", fill_opacity=0.7)
    g = s.radial(0, 0, p.R, [(0, "#ffffff", 0), (0.75, "#ffffff", 0), (1, "#ff5a1a", 0.55)])
    s.circle(0, 0, p.R, fill=g)
    p.rim("#ffffff", 0.7)
    p.outline()


def p15_gold_rings(s):  # тронакус
    p = Planet(s, 98, 115)
    p.ring(164, 58, 26, YELLOW, 24, front=False)
    p.ring(128, 45, 10, "#ffa040", 24, front=False, op=0.8)
    p.halo("#3affd0", 0.5)
    p.base("#8affe0", "#1a9a8a", "#083a40")
    for i in range(6):
        y = -80 + i * 30
        p.band(y, y + 10, "#0a6a6a" if i % 2 else "#6af0d0", amp=2, freq=2, phase=i, op=0.6)
    p.shade("#021418")
    p.rim("#e0fff8")
    p.outline()
    p.ring(128, 45, 10, "#ffa040", 24, front=True, op=0.8)
    p.ring(164, 58, 26, YELLOW, 24, front=True)


def p16_ice_giant(s):  # айсан
    p = Planet(s, 136, 116)
    p.halo("#8af8ff", 0.6)
    p.base("#d8ffff", "#4ad8e8", "#1a5a8a")
    for i in range(9):
        y = -120 + i * 28
        p.band(y, y + 10, "#8af0ff" if i % 2 else "#2aa8c8", amp=4, freq=2.5, phase=i * 0.7, op=0.5)
    # auroras over the poles
    for y, flip in ((-104, 1), (106, -1)):
        d = f"M-60 {y} Q0 {y - 26 * flip} 60 {y}"
        s.path(d, stroke=GREEN, stroke_width=9, stroke_opacity=0.5, fill="none", stroke_linecap="round")
        s.path(d, stroke="#d8ffe0", stroke_width=3, stroke_opacity=0.8, fill="none", stroke_linecap="round")
    s.ellipse(30, -20, 20, 10, fill="#ffffff", fill_opacity=0.55)
    p.shade("#041a30", 0.7)
    p.rim("#ffffff", 0.7)
    p.outline()


PLANETS = [p1_gas_orange, p2_ocean, p3_desert, p4_cyber, p5_toxic, p6_ice, p7_ringed, p8_lava,
           p9_flora, p10_crystal, p11_storm, p12_twin_moons, p13_moon, p14_sun, p15_gold_rings,
           p16_ice_giant]

PLANET_NOTES = ["an orange banded gas giant", "an ocean world with cloud spirals", "a desert world",
                "a cyber world of circuits", "a toxic green world", "an ice world", "a pink ringed world",
                "a lava world", "a green world in bloom", "a faceted crystal world", "a red giant with a storm",
                "a blue world with two moons", "a grey cratered moon", "a small sun", "a teal world with golden rings",
                "a turquoise ice giant with auroras"]
