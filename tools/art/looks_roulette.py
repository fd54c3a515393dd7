"""Looks of the bonus roulette: the wheel's stand (the screen's backdrop, its
lights blinking), the wheel with its twelve prize sectors, the marker above it,
the spin button's three looks, the try button's three looks, and the menu's
turning roulette button with its blinking badge.

The wheel turns clockwise by 270 + 30k degrees (modulo a turn) to stop on
prize k, and the marker stands at the top: so at rest the sector of prize k is
centred 90 - 30k degrees clockwise from the top."""

import colorsys
import math
import random

import parts
from registry import look
from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED,
                    group, frame, polar, poly_d, rounded_rect_d, ring_sector_pts, mix, darker, grey, num, star_pts)
from parts import starfield, nebula, frame_glow, backdrop, tile, look_colour, neon_word, sparkle
from looks_flight import icon_shield, icon_bomb, icon_clock, icon_video
from looks_result import kryptonite

W, H = 600, 1200
WHEEL_R = 240

parts.LETTERS.update({
    "1": [[(14, 20), (36, 0), (36, 100)], [(14, 100), (56, 100)]],
    "2": [[(6, 20), (18, 4), (36, 0), (52, 10), (56, 28), (48, 48), (6, 100), (58, 100)]],
    "П": [[(6, 100), (6, 0), (54, 0), (54, 100)]],
})

# The prizes by the wheel's result k (1..12): kryptonite amounts, or bonus pieces.
PRIZES = [None, ("k", 300), ("shield", 1), ("k", 3000), ("slow", 2), ("k", 500), ("bomb", 1), ("k", 1000),
          ("shield", 2), ("k", 100), ("slow", 1), ("k", 2000), ("bomb", 2)]
ICONS = {"shield": (icon_shield, CYAN), "bomb": (icon_bomb, ORANGE), "slow": (icon_clock, GREEN)}


def sector_colour(k):
    """Twelve hues around the wheel, one per prize, dark enough for white figures."""
    r, g, b = colorsys.hsv_to_rgb(((k - 1) * 5 % 12) / 12, 0.78, 0.72)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def sector_angle(k):
    """The centre of prize k's sector at rest, in the SVG's degrees (clockwise from the right)."""
    return -90 + (90 - 30 * k)


# -- the stand ---------------------------------------------------------------

def stand(s, ox, lit):
    rng = random.Random(91)
    cx, cy = ox + 300, 600
    backdrop(s, ox, W, H, [(0, "#080a26"), (0.5, BG1), (1, "#0c0a24")])
    frame_glow(s, ox, W, H, cx, cy, 330, 330, "#8a3cff", 0.35)
    frame_glow(s, ox, W, H, ox + 90, 1050, 240, 200, CYAN, 0.14)
    nebula(s, rng, cx, 300, 200, [MAGENTA, "#6a2aa0"], alpha=0.1, blobs=6)
    starfield(s, rng, ox, 0, W, H, small=170, medium=30, big=6)
    # the pillar and foot under the wheel
    pillar = s.linear(cx - 60, 0, cx + 60, 0, [(0, "#2a2060"), (0.5, "#4a3a9a"), (1, "#1a1440")])
    s.path(f"M{cx - 40} {cy + 200} L{cx + 40} {cy + 200} L{cx + 64} {cy + 372} Q{cx} {cy + 396} {cx - 64} "
           f"{cy + 372}Z", fill=pillar, stroke=OUT, stroke_width=5, stroke_linejoin="round")
    s.path(f"M{cx - 52} {cy + 360} Q{cx} {cy + 380} {cx + 52} {cy + 360}", stroke=CYAN, stroke_width=3,
           stroke_opacity=0.5, fill="none", stroke_linecap="round")
    # the rim the wheel turns in, with its bulbs
    s.glow(cx, cy, WHEEL_R + 60, MAGENTA, 0.3, mid=0.8)
    rim = s.linear(0, cy - 270, 0, cy + 270, [(0, "#5a3aa8"), (1, "#24185a")])
    s.circle(cx, cy, WHEEL_R + 26, fill=rim, stroke=OUT, stroke_width=6)
    s.circle(cx, cy, WHEEL_R + 4, fill=OUT)
    for i in range(24):
        x, y = polar(cx, cy, WHEEL_R + 14, i * 15)
        on = (i % 2 == 0) == lit
        col = YELLOW if on else "#7a6a3a"
        if on:
            s.glow(x, y, 14, YELLOW, 0.7)
        s.circle(x, y, 5.5, fill=col, stroke=OUT, stroke_width=2)


@look("ruletka1", 600, 1200, frames=2, speed=0.05, origin=(300, 600),
      note="Roulette stand over the whole view: starfield, pillar and the lit rim the wheel turns in "
           "(its bulbs blink in two frames).")
def ruletka1(s):
    with frame(s, 0):
        stand(s, 0, True)
    with frame(s, 1):
        stand(s, W, False)


# -- the wheel ---------------------------------------------------------------

def prize_figure(s, kind, amount):
    """The figure of one prize, upright, its outer edge toward -y, around (0, 0)."""
    if kind == "k":
        word = str(amount)
        cell_w, cell_h, gap = 15, 30, 4
        total = len(word) * cell_w + (len(word) - 1) * gap
        neon_word(s, word, -total / 2, -175, cell_w, cell_h, gap, ["#ffffff"], width=4.5)
        with group(s, "translate(0,-112) scale(0.75)"):
            kryptonite(s, 0, 0, 1.0)
    else:
        icon, col = ICONS[kind]
        if amount == 1:
            icon(s, 0, -150, 0.78, col)
        else:
            icon(s, 0, -176, 0.5, col)
            icon(s, 0, -124, 0.5, col)


@look("objRuletka", 500, 500, note="The prize wheel: twelve sectors of 30 degrees, each its own hue, with the "
                                  "prize's figure; at rest prize 3 (3000 kryptonite) stands at the top.")
def objRuletka(s):
    c = 250
    s.circle(c, c, WHEEL_R, fill=OUT)
    for k in range(1, 13):
        a = sector_angle(k)
        col = sector_colour(k)
        pts = ring_sector_pts(c, c, 0, WHEEL_R - 6, a - 15, a + 15, 12)
        fill = s.radial(c, c, WHEEL_R, [(0, darker(col, 0.35)), (0.55, col), (1, mix(col, "#ffffff", 0.15))])
        s.path(poly_d(pts), fill=fill, stroke=OUT, stroke_width=3, stroke_linejoin="round")
    for k in range(1, 13):
        kind, amount = PRIZES[k]
        with group(s, f"translate({c},{c}) rotate({num(sector_angle(k) + 90)})"):
            if kind == "k":
                prize_figure(s, kind, amount)
            else:
                # the bonus icons on a light disc so they read on any hue
                s.circle(0, -150, 46, fill="#ffffff", fill_opacity=0.16)
                prize_figure(s, kind, amount)
    for i in range(12):
        a = sector_angle(1) + 15 + i * 30
        s.line([polar(c, c, 70, a), polar(c, c, WHEEL_R - 4, a)], stroke=OUT, stroke_width=4)
        x, y = polar(c, c, WHEEL_R - 12, a)
        s.circle(x, y, 4, fill="#ffe9a8", stroke=OUT, stroke_width=2)
    s.circle(c, c, WHEEL_R - 2, fill="none", stroke="#ffffff", stroke_width=2, stroke_opacity=0.35)
    s.circle(c, c, 78, fill=BG1, stroke=OUT, stroke_width=5)


@look("ruletkastrelka", 60, 90, note="Marker above the wheel: a golden pointer whose tip points down at the prize.")
def ruletkastrelka(s):
    s.glow(30, 40, 34, YELLOW, 0.5)
    d = "M30 86 L6 30 A26 26 0 1 1 54 30Z"
    fill = s.linear(0, 4, 0, 86, [(0, "#fff6c0"), (0.5, YELLOW), (1, "#d08a10")])
    s.path(d, fill=fill, stroke=OUT, stroke_width=5, stroke_linejoin="round")
    s.circle(30, 26, 9, fill=RED, stroke=OUT, stroke_width=3)
    s.path("M16 18 Q20 8 30 7", stroke="#ffffff", stroke_width=3, fill="none", stroke_opacity=0.7,
           stroke_linecap="round")


# -- the spin button ---------------------------------------------------------

def hub(s, state):
    c, r = 75, 66
    col = {"off": "#8a8d96", "ready": GREEN, "held": darker(GREEN, 0.3)}[state]
    dy = 4 if state == "held" else 0
    if state == "ready":
        s.glow(c, c, 75, GREEN, 0.55)
    s.circle(c, c + 5, r, fill=darker(col, 0.55), stroke=OUT, stroke_width=5)
    top = {"off": "#4a4c56", "ready": "#2f8a5a", "held": "#1f5a3a"}[state]
    face = s.radial(c - 18, c - 22 + dy, 90, [(0, mix(top, "#ffffff", 0.25)), (1, darker(top, 0.35))])
    s.circle(c, c + dy, r, fill=face, stroke=OUT, stroke_width=5)
    s.circle(c, c + dy, r - 8, fill="none", stroke=mix(col, "#ffffff", 0.3), stroke_width=3)
    word = "ПУСК"
    cell_w, cell_h, gap = 18, 32, 6
    total = len(word) * cell_w + (len(word) - 1) * gap
    letters = "#b0b3bb" if state == "off" else "#ffffff"
    neon_word(s, word, c - total / 2, c - cell_h / 2 + dy, cell_w, cell_h, gap, [letters], width=5)


@look("ruletka3", 150, 150, shape="circle", radius=66, note="Spin button, no spin bought: grey.")
def ruletka3(s):
    hub(s, "off")


@look("ruletka2", 150, 150, shape="circle", radius=66, note="Spin button, a spin bought: lit green.")
def ruletka2(s):
    hub(s, "ready")


@look("ruletka2_1", 150, 150, shape="circle", radius=66, note="Spin button, lit, while a finger is down.")
def ruletka2_1(s):
    hub(s, "held")


# -- the try button ----------------------------------------------------------

def try_button(s, pressed=False, off=False):
    cx, cy = tile(s, 300, 120, YELLOW, pressed=pressed, off=off, r=34)
    icon_video(s, cx - 70, cy, 1.0, YELLOW, pressed, off)
    s.path(f"M{cx - 24} {cy - 2} h22 m-7 -8 l8 8 l-8 8", stroke=look_colour("#ffffff", pressed, off),
           stroke_width=4, fill="none", stroke_linecap="round", stroke_linejoin="round", stroke_opacity=0.8)
    # a small wheel: the spin the video buys
    wx, wy, wr = cx + 62, cy, 30
    for i in range(6):
        col = look_colour([MAGENTA, CYAN, YELLOW, GREEN, ORANGE, "#8a5cff"][i], pressed, off)
        s.path(poly_d(ring_sector_pts(wx, wy, 0, wr, i * 60 - 90, i * 60 - 30, 6)), fill=col, stroke=OUT,
               stroke_width=2)
    s.circle(wx, wy, wr, fill="none", stroke=OUT, stroke_width=4)
    s.circle(wx, wy, 7, fill=look_colour("#ffffff", pressed, off), stroke=OUT, stroke_width=2.5)


@look("polpopspr", 300, 120, shape="box", note="Try button: a video buys a spin of the wheel.")
def polpopspr(s):
    try_button(s)


@look("polpopspr1", 300, 120, shape="box", note="Try button, pressed.")
def polpopspr1(s):
    try_button(s, pressed=True)


@look("polpopspr2", 300, 120, shape="box", note="Try button, no video available now (grey).")
def polpopspr2(s):
    try_button(s, off=True)


# -- the menu's roulette button and its badge --------------------------------

@look("bonusbutton", 120, 120, shape="circle", radius=56,
      note="Menu roulette button: a small prize wheel (it turns as a whole).")
def bonusbutton(s):
    c = 60
    s.glow(c, c, 60, MAGENTA, 0.45)
    s.circle(c, c, 54, fill=OUT)
    for k in range(1, 13):
        a = sector_angle(k)
        s.path(poly_d(ring_sector_pts(c, c, 0, 48, a - 15, a + 15, 6)), fill=sector_colour(k), stroke=OUT,
               stroke_width=1.5)
    for i in range(12):
        x, y = polar(c, c, 51, i * 30)
        s.circle(x, y, 2.2, fill=YELLOW)
    s.circle(c, c, 14, fill=BG1, stroke=OUT, stroke_width=3)
    s.path(poly_d(star_pts(c, c, 9, 4)), fill=YELLOW)


@look("sprbonus", 120, 120, frames=4, speed=1.0, shape="none",
      note="Roulette badge, drawn over the roulette button: a blinking \"!\" burst on its upper right.")
def sprbonus(s):
    for f in range(4):
        ox = f * 120
        x, y = ox + 96, 24
        k = 1 + 0.12 * math.sin(f * math.pi / 2)
        s.glow(x, y, 26 * k, YELLOW if f % 2 == 0 else MAGENTA, 0.6)
        burst = [polar(x, y, (20 if i % 2 == 0 else 14) * k, i * 30 + f * 8) for i in range(12)]
        s.path(poly_d(burst), fill=RED, stroke=OUT, stroke_width=3, stroke_linejoin="round")
        s.rect(x - 2.6, y - 11, 5.2, 13, rx=2.4, fill="#ffffff")
        s.circle(x, y + 7, 2.8, fill="#ffffff")
