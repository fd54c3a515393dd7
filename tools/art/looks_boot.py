"""Looks of the boot (splash and loading covers) and the simulated video ad."""

import math
import random

from registry import look
from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED, WHITE,
                    group, frame, polar, star_pts, poly_d, clip, rect_pts, ring_sector_pts, rounded_rect_d,
                    mix, darker, num)
from parts import (astronaut, ship, black_hole, starfield, sparkle, neon_word, frame_glow, backdrop)
from planets import PLANETS
from looks_flight import icon_shield, icon_bomb, icon_clock
from looks_result import kryptonite

W, H = 600, 1200


def jet_flame(s, x, y, length, width):
    """An upward-jetting astronaut's flame, pointing down from (x, y)."""
    s.glow(x, y + length * 0.45, length * 0.6, ORANGE, 0.6, core=YELLOW)
    outer = s.linear(0, y, 0, y + length, [(0, YELLOW), (0.5, ORANGE, 0.8), (1, MAGENTA, 0)])
    inner = s.linear(0, y, 0, y + length * 0.6, [(0, "#ffffff"), (1, "#fff3a8", 0)])
    s.path(f"M{num(x - width / 2)} {num(y)} Q{num(x - width * .6)} {num(y + length * .5)} {num(x)} {num(y + length)} "
           f"Q{num(x + width * .6)} {num(y + length * .5)} {num(x + width / 2)} {num(y)}Z", fill=outer)
    s.path(f"M{num(x - width / 4)} {num(y)} Q{num(x - width * .3)} {num(y + length * .3)} {num(x)} {num(y + length * .6)} "
           f"Q{num(x + width * .3)} {num(y + length * .3)} {num(x + width / 4)} {num(y)}Z", fill=inner)


def splash(s, ox, seed=3):
    rng = random.Random(seed)
    cx = ox + W / 2
    backdrop(s, ox, W, H, [(0, "#070a24"), (0.45, BG1), (1, BG2)])
    frame_glow(s, ox, W, H, ox + 120, 300, 300, 240, "#2b5fd0", 0.3)
    frame_glow(s, ox, W, H, ox + 500, 700, 280, 360, MAGENTA, 0.18)
    starfield(s, rng, ox, 0, W, H, small=200, medium=36, big=8)
    # the rescue ship and its beam
    s.path(f"M{cx - 40} 300 L{cx + 40} 300 L{cx + 110} 700 L{cx - 110} 700Z",
           fill=s.linear(0, 300, 0, 700, [(0, CYAN, 0.35), (1, CYAN, 0)]))
    with group(s, f"translate({num(cx)},190) scale(1.2)"):
        ship(s, beam=False)
    # the title
    frame_glow(s, ox, W, H, cx, 450, 280, 110, "#000000", 0.45)
    neon_word(s, "JETFALL", ox + 39, 388, 66, 116, 10, [CYAN, CYAN, CYAN, MAGENTA, MAGENTA, MAGENTA, MAGENTA],
              width=16)
    # the astronaut jetting up, speed lines around it
    for i in range(7):
        x = cx + rng.choice([-1, 1]) * rng.uniform(110, 190)
        y = rng.uniform(640, 900)
        ln = rng.uniform(50, 110)
        s.line([(x, y), (x, y + ln)], stroke="#ffffff", stroke_width=3, stroke_opacity=0.35, stroke_linecap="round")
    with group(s, f"translate({num(cx)},780) rotate(-8) scale(1.75)"):
        jet_flame(s, -32, 38, 90, 22)
        astronaut(s, wave=True)
    # the black hole waiting below
    with group(s, f"translate({num(cx)},1130) scale(0.78)"):
        black_hole(s, rot=15, seed=11)


@look("zastavka", 600, 1200, frames=2, speed=0.0, origin=(300, 600),
      note="Splash: frame 1 is the one shown (title, astronaut, ship, black hole); frame 0 is a dimmer copy.")
def zastavka(s):
    with frame(s, 0):
        splash(s, 0)
        s.rect(0, 0, W, H, fill="#02030c", fill_opacity=0.55)
    with frame(s, 1):
        splash(s, W)


def spinner_ring(s, cx, cy, r, width, n=12, head=0, cols=(CYAN, MAGENTA)):
    """A ring of segments that brightens toward its head segment."""
    for i in range(n):
        a0 = head - i * 360 / n
        t = i / (n - 1)
        col = mix(cols[0], cols[1], t)
        p = ring_sector_pts(cx, cy, r - width / 2, r + width / 2, a0 - 360 / n + 4, a0 - 4, 8)
        s.path(poly_d(p), fill=col, fill_opacity=max(0.12, 1 - t), stroke=OUT, stroke_width=2,
               stroke_opacity=0.6)


@look("loadingbigspr", 600, 1200, note="Big loading picture: a glowing portal ring in space.")
def loadingbigspr(s):
    rng = random.Random(8)
    backdrop(s, 0, W, H, [(0, "#070a24"), (0.5, BG1), (1, "#070a24")])
    frame_glow(s, 0, W, H, 300, 560, 320, 320, "#6a2aa0", 0.4)
    frame_glow(s, 0, W, H, 120, 1000, 240, 200, CYAN, 0.14)
    starfield(s, rng, 0, 0, W, H, small=220, medium=40, big=8)
    cx, cy = 300, 560
    s.glow(cx, cy, 250, CYAN, 0.25, mid=0.8)
    s.circle(cx, cy, 196, fill="none", stroke=BG2, stroke_width=30)
    spinner_ring(s, cx, cy, 196, 26, n=16, head=-30)
    s.circle(cx, cy, 168, fill="none", stroke=CYAN, stroke_width=2, stroke_opacity=0.5,
             stroke_dasharray="4 10")
    with group(s, f"translate({cx},{cy}) scale(0.8)"):
        PLANETS[15](s)
    for i, a in enumerate((20, 140, 260)):
        x, y = polar(cx, cy, 232, a)
        s.glow(x, y, 18, [YELLOW, GREEN, MAGENTA][i], 0.8)
        s.circle(x, y, 7, fill=[YELLOW, GREEN, MAGENTA][i], stroke=OUT, stroke_width=2.5)
    for i in range(5):
        x = 300 + (i - 2) * 40
        s.circle(x, 960, 9, fill=CYAN if i < 3 else BG2, stroke=OUT, stroke_width=3,
                 fill_opacity=1 if i < 3 else 0.9)


@look("loading", 600, 1200, note="Small loading cover: dark, with a small spinner in the middle.")
def loading(s):
    s.rect(0, 0, W, H, fill="#060818")
    s.glow(300, 600, 90, "#6a2aa0", 0.35)
    for i in range(8):
        x, y = polar(300, 600, 34, -90 + i * 45)
        s.circle(x, y, 8 - i * 0.5, fill=mix(CYAN, MAGENTA, i / 7), fill_opacity=1 - i * 0.11)


# -- the simulated rewarded video ------------------------------------------

def burst(s, cx, cy, r, col, n=14):
    p = [polar(cx, cy, r if i % 2 == 0 else r * 0.78, i * 180 / n) for i in range(2 * n)]
    s.path(poly_d(p), fill=col, stroke=OUT, stroke_width=4, stroke_linejoin="round")


def ribbon(s, cx, cy, w, h, col):
    x0, x1 = cx - w / 2, cx + w / 2
    for side in (-1, 1):
        ex = x0 if side < 0 else x1
        s.path(poly_d([(ex - side * 10, cy - h * 0.3), (ex + side * 36, cy - h * 0.3), (ex + side * 22, cy + h * 0.2),
                       (ex + side * 36, cy + h * 0.7), (ex - side * 10, cy + h * 0.7)]),
               fill=darker(col, 0.3), stroke=OUT, stroke_width=4, stroke_linejoin="round")
    s.path(rounded_rect_d(x0, cy - h / 2, w, h, 12), fill=col, stroke=OUT, stroke_width=4)
    s.path(f"M{num(x0 + 18)} {num(cy - h / 2 + 10)} H{num(x1 - 18)}", stroke="#ffffff", stroke_width=4,
           stroke_opacity=0.35, stroke_linecap="round")
    for i in range(3):
        s.rect(cx - 120 + i * 90, cy - 6, 60 if i != 1 else 70, 12, rx=6, fill="#ffffff", fill_opacity=0.55)


def sun_rays(s, ox, cx, cy, col, alpha, n=18, turn=0):
    frame = rect_pts(ox, 0, W, H)
    g = s.radial(cx, cy, 700, [(0, col, alpha), (1, col, 0)])
    for i in range(n):
        a = turn + i * 360 / n
        tri = clip([(cx, cy), polar(cx, cy, 1500, a - 360 / n / 4), polar(cx, cy, 1500, a + 360 / n / 4)], frame)
        if len(tri) >= 3:
            s.path(poly_d(tri), fill=g)


def confetti(s, rng, ox, n, y0=120, y1=1060):
    for _ in range(n):
        x, y = rng.uniform(ox + 30, ox + W - 30), rng.uniform(y0, y1)
        c = rng.choice([YELLOW, CYAN, MAGENTA, GREEN, "#ffffff"])
        if rng.random() < 0.5:
            sparkle(s, x, y, rng.uniform(2, 3.5), c)
        else:
            s.rect(x, y, 8, 14, rx=2, fill=c, stroke=OUT, stroke_width=1.5,
                   transform=f"rotate({rng.randint(0, 90)} {num(x)} {num(y)})")


def ad_planet_tour(s, ox):
    rng = random.Random(60)
    backdrop(s, ox, W, H, [(0, "#ff4fd8"), (0.5, "#ff8a5a"), (1, "#ffd23f")])
    sun_rays(s, ox, ox + 300, 520, "#ffffff", 0.3)
    ribbon(s, ox + 300, 170, 380, 70, CYAN)
    with group(s, f"translate({ox + 300},540) scale(1.25)"):
        PLANETS[6](s)
    s.path(f"M{ox + 80} 900 Q{ox + 250} 820 {ox + 420} 860", stroke="#ffffff", stroke_width=8, stroke_opacity=0.6,
           fill="none", stroke_linecap="round", stroke_dasharray="2 16")
    with group(s, f"translate({ox + 440},860) rotate(-8) scale(0.5)"):
        ship(s, beam=False)
    burst(s, ox + 110, 330, 62, YELLOW)
    with group(s, f"translate({ox + 110},330) scale(0.85)"):
        s.path(poly_d(star_pts(0, 0, 30, 13)), fill=MAGENTA, stroke=OUT, stroke_width=4, stroke_linejoin="round")
    confetti(s, rng, ox, 16)


def ad_kryptonite(s, ox):
    rng = random.Random(61)
    backdrop(s, ox, W, H, [(0, "#39e6ff"), (0.55, "#1aa89a"), (1, "#0a4a5a")])
    sun_rays(s, ox, ox + 300, 600, GREEN, 0.35, turn=5)
    frame_glow(s, ox, W, H, ox + 300, 600, 260, 260, "#ffffff", 0.35)
    for _ in range(14):
        x, y = rng.uniform(ox + 60, ox + 540), rng.uniform(160, 1020)
        if abs(x - ox - 300) < 170 and 380 < y < 880:
            continue
        with group(s, f"rotate({rng.randint(-30, 30)} {num(x)} {num(y)})"):
            kryptonite(s, x, y, rng.uniform(0.6, 1.0))
    with group(s, f"translate({ox + 300},640) scale(2.6)"):
        astronaut(s, wave=True)
    kryptonite(s, ox + 300 + 33 * 2.6, 640 - 18 * 2.6 - 34, 1.7)
    ribbon(s, ox + 300, 220, 360, 66, MAGENTA)
    confetti(s, rng, ox, 12)


def ad_planet_lineup(s, ox):
    rng = random.Random(62)
    backdrop(s, ox, W, H, [(0, "#ffd23f"), (0.5, "#ff7a9a"), (1, "#8a3cff")])
    sun_rays(s, ox, ox + 300, 300, "#ffffff", 0.35, n=14)
    ribbon(s, ox + 300, 180, 400, 70, GREEN)
    for i, (pi, x, y, k) in enumerate(((0, 150, 500, 0.5), (8, 450, 500, 0.5), (4, 300, 760, 0.62))):
        with group(s, f"translate({ox + x},{y}) scale({k})"):
            PLANETS[pi](s)
        for j in range(5):
            sx = ox + x + (j - 2) * 30
            s.path(poly_d(star_pts(sx, y - 190 * k - 10 - (8 if j == 2 else 0), 13, 5.5)), fill=YELLOW,
                   stroke=OUT, stroke_width=3, stroke_linejoin="round")
    s.path(rounded_rect_d(ox + 150, 990, 300, 44, 22), fill="#ffffff", fill_opacity=0.85, stroke=OUT, stroke_width=4)
    confetti(s, rng, ox, 14)


def ad_bonus_ship(s, ox):
    rng = random.Random(63)
    backdrop(s, ox, W, H, [(0, "#8a3cff"), (0.5, "#3a5aff"), (1, "#39e6ff")])
    sun_rays(s, ox, ox + 300, 420, MAGENTA, 0.35, n=16, turn=3)
    starfield(s, rng, ox, 0, W, H, small=60, medium=14, big=4)
    s.path(f"M{ox + 250} 520 L{ox + 350} 520 L{ox + 460} 980 L{ox + 140} 980Z",
           fill=s.linear(0, 520, 0, 980, [(0, CYAN, 0.6), (1, CYAN, 0)]))
    with group(s, f"translate({ox + 300},420) scale(1.25)"):
        ship(s, beam=False)
    for i, (icon, col) in enumerate(((icon_shield, CYAN), (icon_bomb, ORANGE), (icon_clock, GREEN))):
        x, y = ox + 140 + i * 160, 760 + (i % 2) * 60
        s.glow(x, y, 80, "#ffffff", 0.5)
        s.circle(x, y, 56, fill=BG1, stroke=OUT, stroke_width=5)
        s.circle(x, y, 50, fill="none", stroke=col, stroke_width=4)
        icon(s, x, y, 1.0, col)
    burst(s, ox + 470, 200, 70, YELLOW)
    kryptonite(s, ox + 470, 200, 1.2)
    confetti(s, rng, ox, 14)


@look("adsim", 600, 1200, frames=4, speed=0.0166, origin=(300, 600),
      note="Simulated rewarded video: four scenes of a bright fake commercial, a second each.")
def adsim(s):
    for k, scene in enumerate((ad_planet_tour, ad_kryptonite, ad_planet_lineup, ad_bonus_ship)):
        with frame(s, k):
            scene(s, k * W)
