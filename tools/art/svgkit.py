"""Small SVG writer for Jetfall's looks.

Everything it writes stays inside what the game's SVG loader (nanosvg in
SDL2_image) draws: paths, basic shapes, strokes, fills, opacity and
gradients in user-space coordinates. No text, filters, masks, clip paths,
stylesheets or <use>.
"""

import math

OUT = "#081018"  # the dark outline of everything the player touches
BG0, BG1, BG2 = "#0b1030", "#1d1446", "#2a1b4d"
CYAN, MAGENTA, YELLOW, GREEN = "#39e6ff", "#ff4fd8", "#ffd23f", "#4dff88"
ORANGE, RED, WHITE = "#ff8a2a", "#ff3b4f", "#f4f8ff"


def num(v):
    """A coordinate with at most two decimals and no trailing zeros."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{num(x)},{num(y)}" for x, y in points)


def attrs(kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = num(v)
        out.append(f'{k}="{v}"')
    return (" " + " ".join(out)) if out else ""


class Svg:
    """One look: a frame size, a frame count (a horizontal strip) and its shapes."""

    def __init__(self, w, h, frames=1):
        self.fw, self.fh, self.frames = w, h, frames
        self.W, self.H = w * frames, h
        self.defs = []
        self.body = []
        self.ids = 0
        self.unit = {}

    # -- gradients -------------------------------------------------------
    def _stops(self, stops):
        out = []
        for st in stops:
            off, col = st[0], st[1]
            op = st[2] if len(st) > 2 else 1
            extra = f' stop-opacity="{num(op)}"' if op != 1 else ""
            out.append(f'<stop offset="{num(off)}" stop-color="{col}"{extra}/>')
        return "".join(out)

    def radial(self, cx, cy, r, stops, fx=None, fy=None):
        """A radial gradient in user space; returns the fill reference."""
        self.ids += 1
        gid = f"g{self.ids}"
        f = ""
        if fx is not None:
            f = f' fx="{num(fx)}" fy="{num(fy)}"'
        self.defs.append(
            f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{num(cx)}" '
            f'cy="{num(cy)}" r="{num(r)}"{f}>{self._stops(stops)}</radialGradient>')
        return f"url(#{gid})"

    def linear(self, x1, y1, x2, y2, stops):
        """A linear gradient in user space; returns the fill reference."""
        self.ids += 1
        gid = f"g{self.ids}"
        self.defs.append(
            f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{num(x1)}" '
            f'y1="{num(y1)}" x2="{num(x2)}" y2="{num(y2)}">{self._stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def glow(self, cx, cy, r, color, alpha=1.0, core=None, mid=0.35, ry=None, rot=0):
        """A soft round glow fading to transparency: one shared unit gradient
        per colour, placed and sized by the circle's transform."""
        key = (color, core, mid)
        if key not in self.unit:
            stops = [(0, core or color, 1), (mid, color, 0.55), (1, color, 0)]
            self.unit[key] = self.radial(0, 0, 1, stops)
        sc = num(r) if ry is None else f"{num(r)},{num(ry)}"
        turn = f" rotate({num(rot)})" if rot else ""
        self.add(f'<circle r="1" fill="{self.unit[key]}" transform="translate({num(cx)},{num(cy)}){turn} '
                 f'scale({sc})"' + (f' opacity="{num(alpha)}"' if alpha != 1 else "") + "/>")

    # -- shapes ----------------------------------------------------------
    def add(self, s):
        self.body.append(s)

    def circle(self, cx, cy, r, **kw):
        self.add(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}"{attrs(kw)}/>')

    def ellipse(self, cx, cy, rx, ry, **kw):
        self.add(f'<ellipse cx="{num(cx)}" cy="{num(cy)}" rx="{num(rx)}" ry="{num(ry)}"{attrs(kw)}/>')

    def rect(self, x, y, w, h, rx=0, **kw):
        r = f' rx="{num(rx)}" ry="{num(rx)}"' if rx else ""
        self.add(f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(h)}"{r}{attrs(kw)}/>')

    def path(self, d, **kw):
        self.add(f'<path d="{d}"{attrs(kw)}/>')

    def poly(self, points, **kw):
        self.add(f'<polygon points="{pts(points)}"{attrs(kw)}/>')

    def line(self, points, **kw):
        kw.setdefault("fill", "none")
        self.add(f'<polyline points="{pts(points)}"{attrs(kw)}/>')

    def open(self, transform=None, **kw):
        t = f' transform="{transform}"' if transform else ""
        self.add(f"<g{t}{attrs(kw)}>")

    def close(self):
        self.add("</g>")

    def text(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.W}" height="{self.H}" '
                f'viewBox="0 0 {self.W} {self.H}">')
        defs = "<defs>" + "".join(self.defs) + "</defs>" if self.defs else ""
        return head + "\n" + defs + "\n" + "\n".join(self.body) + "\n</svg>\n"


class group:
    """with group(svg, "translate(...)"): ... — a <g> that always closes."""

    def __init__(self, svg, transform=None, **kw):
        self.svg, self.t, self.kw = svg, transform, kw

    def __enter__(self):
        self.svg.open(self.t, **self.kw)
        return self.svg

    def __exit__(self, *a):
        self.svg.close()


class frame(group):
    """with frame(svg, k): ... — the shapes of animation frame k in a group of their
    own, so that the game's loader can leave the strip's other frames out when it
    makes one frame (it does for the large looks, whose frames are made one by one)."""

    def __init__(self, svg, k):
        super().__init__(svg, None, data_frame=k)


# -- geometry --------------------------------------------------------------

def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def circle_pts(cx, cy, r, n=96, start=0):
    return [polar(cx, cy, r, start + 360 * i / n) for i in range(n)]


def star_pts(cx, cy, ro, ri, n=5, rot=-90):
    out = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        out.append(polar(cx, cy, r, rot + 180 * i / n))
    return out


def smooth_closed(points):
    """A closed Catmull-Rom curve through the points, as path data."""
    n = len(points)
    d = [f"M{num(points[0][0])} {num(points[0][1])}"]
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{num(c1[0])} {num(c1[1])} {num(c2[0])} {num(c2[1])} {num(p2[0])} {num(p2[1])}")
    return " ".join(d) + "Z"


def smooth_open(points):
    """An open Catmull-Rom curve through the points, as path data."""
    n = len(points)
    d = [f"M{num(points[0][0])} {num(points[0][1])}"]
    for i in range(n - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{num(c1[0])} {num(c1[1])} {num(c2[0])} {num(c2[1])} {num(p2[0])} {num(p2[1])}")
    return " ".join(d)


def poly_d(points):
    return "M" + " L".join(f"{num(x)} {num(y)}" for x, y in points) + "Z"


def clip(subject, clipper):
    """Sutherland-Hodgman: the subject polygon cut to a convex, clockwise-on-screen
    clipper (a stand-in for clip paths, which the loader lacks)."""

    def inside(p, a, b):
        return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0

    def cross(p, q, a, b):
        x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
        x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
        den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
        if abs(den) < 1e-12:
            return q
        t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
        return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

    out = list(subject)
    for i in range(len(clipper)):
        a, b = clipper[i], clipper[(i + 1) % len(clipper)]
        inp, out = out, []
        if not inp:
            break
        s = inp[-1]
        for e in inp:
            if inside(e, a, b):
                if not inside(s, a, b):
                    out.append(cross(s, e, a, b))
                out.append(e)
            elif inside(s, a, b):
                out.append(cross(s, e, a, b))
            s = e
    return out


def rect_pts(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def rounded_rect_d(x, y, w, h, r):
    return (f"M{num(x + r)} {num(y)} H{num(x + w - r)} A{num(r)} {num(r)} 0 0 1 {num(x + w)} {num(y + r)} "
            f"V{num(y + h - r)} A{num(r)} {num(r)} 0 0 1 {num(x + w - r)} {num(y + h)} H{num(x + r)} "
            f"A{num(r)} {num(r)} 0 0 1 {num(x)} {num(y + h - r)} V{num(y + r)} A{num(r)} {num(r)} 0 0 1 "
            f"{num(x + r)} {num(y)}Z")


def arc_d(cx, cy, r, a0, a1):
    """An arc from angle a0 to a1 (degrees, clockwise on screen) as path data."""
    p0, p1 = polar(cx, cy, r, a0), polar(cx, cy, r, a1)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return f"M{num(p0[0])} {num(p0[1])} A{num(r)} {num(r)} 0 {large} 1 {num(p1[0])} {num(p1[1])}"


def ring_sector_pts(cx, cy, r0, r1, a0, a1, n=24):
    outer = [polar(cx, cy, r1, a0 + (a1 - a0) * i / n) for i in range(n + 1)]
    inner = [polar(cx, cy, r0, a1 - (a1 - a0) * i / n) for i in range(n + 1)]
    return outer + inner


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    """Blend two #rrggbb colours."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(lerp(x, y, t)):02x}" for x, y in zip(a, b))


def grey(c, k=1.0):
    """The colour desaturated (luminance kept), used for unavailable looks."""
    r, g, b = (int(c[i:i + 2], 16) for i in (1, 3, 5))
    y = 0.3 * r + 0.59 * g + 0.11 * b
    return mix(c, "#%02x%02x%02x" % ((round(y),) * 3), k)


def darker(c, k):
    return mix(c, "#000000", k)


def crack_web(rng, R, n=7, reach=0.72):
    """Jagged cracks joining scattered points inside a disc of radius R, like the
    seams between cooled plates of lava: a list of polylines."""
    pts = []
    tries = 0
    while len(pts) < n and tries < 500:
        tries += 1
        a, d = rng.uniform(0, 360), R * reach * math.sqrt(rng.random())
        p = polar(0, 0, d, a)
        if all(math.dist(p, q) > R * 0.32 for q in pts):
            pts.append(p)
    edges = set()
    for i, p in enumerate(pts):
        near = sorted(range(len(pts)), key=lambda j: math.dist(p, pts[j]))[1:3]
        for j in near:
            edges.add((min(i, j), max(i, j)))
    lines = []
    for i, j in sorted(edges):
        a, b = pts[i], pts[j]
        mid = ((a[0] + b[0]) / 2 + rng.uniform(-0.08, 0.08) * R, (a[1] + b[1]) / 2 + rng.uniform(-0.08, 0.08) * R)
        lines.append([a, mid, b])
    for p in pts[: n // 2]:
        a = math.degrees(math.atan2(p[1], p[0])) + rng.uniform(-25, 25)
        lines.append([p, polar(0, 0, R * 0.86, a)])
    return lines


def plates(rng, R, n=7, gap=0.86):
    """Cells of a Voronoi split of the disc of radius R, each shrunk toward its
    middle so that thin seams stay between them."""
    seeds = []
    tries = 0
    while len(seeds) < n and tries < 500:
        tries += 1
        p = polar(0, 0, R * 0.8 * math.sqrt(rng.random()), rng.uniform(0, 360))
        if all(math.dist(p, q) > R * 0.38 for q in seeds):
            seeds.append(p)
    disc = circle_pts(0, 0, R, 48)
    cells = []
    for i, p in enumerate(seeds):
        cell = disc
        for j, q in enumerate(seeds):
            if i == j:
                continue
            m = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
            dx, dy = q[0] - p[0], q[1] - p[1]
            # the half-plane on p's side of the bisector, as a huge clockwise quad
            nx, ny = -dy, dx
            big = 10 * R
            a = (m[0] + nx * big, m[1] + ny * big)
            b = (m[0] - nx * big, m[1] - ny * big)
            quad = [a, b, (b[0] - dx * big, b[1] - dy * big), (a[0] - dx * big, a[1] - dy * big)]
            if (quad[1][0] - quad[0][0]) * (p[1] - quad[0][1]) - (quad[1][1] - quad[0][1]) * (p[0] - quad[0][0]) < 0:
                quad = quad[::-1]
            cell = clip(cell, quad)
        dedup = []
        for q in cell:
            if not dedup or math.dist(q, dedup[-1]) > R * 0.04:
                dedup.append(q)
        while len(dedup) > 1 and math.dist(dedup[0], dedup[-1]) <= R * 0.04:
            dedup.pop()
        cell = dedup
        area = 0.5 * abs(sum(cell[k][0] * cell[k - 1][1] - cell[k - 1][0] * cell[k][1] for k in range(len(cell))))
        if len(cell) >= 3 and area > 0.02 * R * R:
            cx = sum(x for x, _ in cell) / len(cell)
            cy = sum(y for _, y in cell) / len(cell)
            cells.append([(cx + (x - cx) * gap, cy + (y - cy) * gap) for x, y in cell])
    return cells
