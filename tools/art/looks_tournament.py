"""Looks of the tournament: the four pickups, the tournament menu's backdrop and
name frame, the tournament button, the score prompt with its tick and cross, and
the panel, field and buttons of the game's own text dialogs."""

import math
import random

from registry import look
from svgkit import (OUT, BG0, BG1, BG2, CYAN, MAGENTA, YELLOW, GREEN, ORANGE, RED, WHITE,
                    group, polar, star_pts, poly_d, rounded_rect_d, mix, darker, num)
from parts import starfield, nebula, sparkle, tile, look_colour, frame_glow, backdrop
from looks_flight import icon_shield, icon_bomb, icon_clock, icon_heart


# -- pickups -----------------------------------------------------------------

def pickup(s, col, icon):
    """A glowing capsule of light with its bonus icon: unlike the hazards it is
    round, bright and ringed, so it reads as something to catch."""
    cx, cy = 50, 50
    s.glow(cx, cy, 50, col, 0.55, core=mix(col, "#ffffff", 0.6))
    s.circle(cx, cy, 34, fill=s.radial(cx - 10, cy - 12, 44, [(0, mix(col, "#ffffff", 0.35)), (1, darker(col, 0.55))]),
             stroke=OUT, stroke_width=4)
    s.circle(cx, cy, 29, fill="none", stroke="#ffffff", stroke_width=2.5, stroke_opacity=0.55,
             stroke_dasharray="10 7")
    icon(s, cx, cy + 1, 0.62, "#ffffff")
    sparkle(s, cx + 27, cy - 27, 4.5, "#ffffff")


for _name, _col, _icon, _what in (("bonnus1spr", CYAN, icon_shield, "Shield pickup."),
                                  ("bonnus2spr", ORANGE, icon_bomb, "Explosion pickup."),
                                  ("bonnus3spr", MAGENTA, icon_clock, "Slow-down pickup."),
                                  ("bonnus4spr", GREEN, icon_heart, "Hit-point pickup.")):
    def _reg(name=_name, col=_col, icon=_icon, what=_what):
        @look(name, 100, 100, shape="circle", radius=36, note=what + " Falls with the hazards; taken on touch.")
        def draw(s):
            pickup(s, col, icon)
    _reg()


# -- the tournament menu (its backdrop is the settings screen's) ------------

@look("ramkaturn", 460, 110, note="Name frame of the tournament menu; the nickname is written over it.")
def ramkaturn(s):
    s.glow(230, 55, 230, MAGENTA, 0.25, ry=55)
    s.path(rounded_rect_d(8, 10, 444, 90, 28), fill=s.linear(0, 10, 0, 100, [(0, BG2), (1, BG1)]), stroke=OUT,
           stroke_width=5)
    s.path(rounded_rect_d(15, 17, 430, 76, 22), fill="none", stroke=MAGENTA, stroke_width=3)
    for x in (34, 426):
        s.poly(star_pts(x, 55, 10, 4.5), fill=YELLOW, stroke=OUT, stroke_width=2)


def icon_cup(s, x, y, k, col, pressed=False):
    c = look_colour(col, pressed)
    s.glow(x, y, 50 * k, c, 0.4)
    bowl = (f"M{num(x - 28 * k)} {num(y - 30 * k)} H{num(x + 28 * k)} V{num(y - 14 * k)} "
            f"C{num(x + 28 * k)} {num(y + 10 * k)} {num(x + 12 * k)} {num(y + 16 * k)} {num(x)} {num(y + 16 * k)} "
            f"C{num(x - 12 * k)} {num(y + 16 * k)} {num(x - 28 * k)} {num(y + 10 * k)} {num(x - 28 * k)} "
            f"{num(y - 14 * k)}Z")
    for side in (-1, 1):
        s.path(f"M{num(x + side * 28 * k)} {num(y - 22 * k)} h{num(side * 10 * k)} v{num(12 * k)} "
               f"q0 {num(10 * k)} {num(-side * 14 * k)} {num(16 * k)}", fill="none", stroke=OUT,
               stroke_width=9 * k, stroke_linecap="round")
        s.path(f"M{num(x + side * 28 * k)} {num(y - 22 * k)} h{num(side * 10 * k)} v{num(12 * k)} "
               f"q0 {num(10 * k)} {num(-side * 14 * k)} {num(16 * k)}", fill="none", stroke=c,
               stroke_width=4 * k, stroke_linecap="round")
    s.path(bowl, fill=s.linear(0, y - 30 * k, 0, y + 16 * k, [(0, mix(c, "#ffffff", 0.5)), (1, darker(c, 0.2))]),
           stroke=OUT, stroke_width=4.5, stroke_linejoin="round")
    s.rect(x - 5 * k, y + 16 * k, 10 * k, 10 * k, fill=darker(c, 0.2), stroke=OUT, stroke_width=3)
    s.rect(x - 18 * k, y + 26 * k, 36 * k, 9 * k, rx=3, fill=c, stroke=OUT, stroke_width=3.5)
    s.poly(star_pts(x, y - 10 * k, 9 * k, 4 * k), fill="#ffffff", fill_opacity=0.85)


for _name, _pressed, _what in (("turnirbuttonspr1", False, "Tournament button (a cup)."),
                               ("turnirbuttonspr2", True, "Tournament button, pressed.")):
    def _reg(name=_name, pressed=_pressed, what=_what):
        @look(name, 130, 130, shape="box", note=what)
        def draw(s):
            cx, cy = tile(s, 130, 130, YELLOW, pressed=pressed)
            icon_cup(s, cx, cy, 0.95, YELLOW, pressed)
    _reg()


# -- the score prompt --------------------------------------------------------

@look("sprtablitsa", 544, 708,
      note="Leaderboard panel on the tournament menu: the rows scroll inside it, the player's place under them.")
def sprtablitsa(s):
    w, h = 544, 708
    s.path(rounded_rect_d(4, 4, w - 8, h - 8, 30), fill=s.linear(0, 4, 0, h - 4, [(0, BG0), (1, BG2)]),
           fill_opacity=0.72, stroke=OUT, stroke_width=5)
    s.path(rounded_rect_d(10, 10, w - 20, h - 20, 25), fill="none", stroke=CYAN, stroke_width=3, stroke_opacity=0.75)
    # the line between the rows and the player's place
    s.path(f"M40 {h - 72} H{w - 40}", stroke=CYAN, stroke_width=2, stroke_opacity=0.35, stroke_linecap="round")


@look("sprkasanie", 120, 120, frames=2,
      note="A watched run's touch marks: frame 0 the finger held down, frame 1 the ring a press leaves.")
def sprkasanie(s):
    # the finger on the glass
    s.glow(60, 60, 56, WHITE, 0.35)
    s.circle(60, 60, 30, fill=WHITE, fill_opacity=0.45, stroke=OUT, stroke_width=4, stroke_opacity=0.8)
    s.circle(60, 60, 30, fill="none", stroke=CYAN, stroke_width=3)
    # the ring of a press, scaled and faded out as it widens
    s.circle(180, 60, 50, fill="none", stroke=OUT, stroke_width=9, stroke_opacity=0.6)
    s.circle(180, 60, 50, fill="none", stroke=WHITE, stroke_width=5)


@look("sprtablrekord", 520, 250, note="Score prompt panel; the score and the question are written over it.")
def sprtablrekord(s):
    s.glow(260, 125, 260, CYAN, 0.22, ry=125)
    s.path(rounded_rect_d(8, 8, 504, 234, 36), fill=s.linear(0, 8, 0, 242, [(0, BG2), (1, BG0)]),
           fill_opacity=0.94, stroke=OUT, stroke_width=5)
    s.path(rounded_rect_d(16, 16, 488, 218, 30), fill="none", stroke=CYAN, stroke_width=3)
    s.path("M60 30 H460", stroke="#ffffff", stroke_width=3, stroke_opacity=0.16, stroke_linecap="round")


def icon_tick(s, x, y, k, col, pressed=False):
    c = look_colour(col, pressed)
    s.glow(x, y, 46 * k, c, 0.4)
    p = [(x - 26 * k, y), (x - 8 * k, y + 20 * k), (x + 28 * k, y - 22 * k)]
    s.line(p, stroke=OUT, stroke_width=20 * k, stroke_linecap="round", stroke_linejoin="round")
    s.line(p, stroke=c, stroke_width=11 * k, stroke_linecap="round", stroke_linejoin="round")


def icon_cross(s, x, y, k, col, pressed=False):
    c = look_colour(col, pressed)
    s.glow(x, y, 46 * k, c, 0.4)
    for a, b in (((x - 20 * k, y - 20 * k), (x + 20 * k, y + 20 * k)), ((x + 20 * k, y - 20 * k), (x - 20 * k, y + 20 * k))):
        s.line([a, b], stroke=OUT, stroke_width=20 * k, stroke_linecap="round")
    for a, b in (((x - 20 * k, y - 20 * k), (x + 20 * k, y + 20 * k)), ((x + 20 * k, y - 20 * k), (x - 20 * k, y + 20 * k))):
        s.line([a, b], stroke=c, stroke_width=11 * k, stroke_linecap="round")


for _name, _col, _icon, _pressed, _what in (
        ("sprgalka", GREEN, icon_tick, False, "Send-the-score button (a tick)."),
        ("sprgalka1", GREEN, icon_tick, True, "Send-the-score button, pressed."),
        ("sprkrestik", RED, icon_cross, False, "Decline button (a cross)."),
        ("sprkrestik1", RED, icon_cross, True, "Decline button, pressed.")):
    def _reg(name=_name, col=_col, icon=_icon, pressed=_pressed, what=_what):
        @look(name, 130, 130, shape="box", note=what)
        def draw(s):
            cx, cy = tile(s, 130, 130, col, pressed=pressed)
            icon(s, cx, cy, 1.0, col, pressed)
    _reg()


# -- the game's text dialogs -------------------------------------------------

@look("dialogokno", 540, 460, note="Dialog panel: the prompt above, the field and the buttons below.")
def dialogokno(s):
    s.glow(270, 230, 270, MAGENTA, 0.22, ry=230)
    s.path(rounded_rect_d(8, 8, 524, 444, 40), fill=s.linear(0, 8, 0, 452, [(0, BG2), (1, BG0)]),
           stroke=OUT, stroke_width=5)
    s.path(rounded_rect_d(17, 17, 506, 426, 32), fill="none", stroke=MAGENTA, stroke_width=3)
    s.path("M70 32 H470", stroke="#ffffff", stroke_width=3, stroke_opacity=0.16, stroke_linecap="round")


@look("dialogpole", 480, 70, note="Dialog text field.")
def dialogpole(s):
    s.path(rounded_rect_d(4, 4, 472, 62, 18), fill=BG0, stroke=OUT, stroke_width=4)
    s.path(rounded_rect_d(9, 9, 462, 52, 14), fill="none", stroke=CYAN, stroke_width=2.5)


for _name, _col, _pressed, _what in (("dialogok", GREEN, False, "Dialog confirm button; its label is written over it."),
                                     ("dialogok1", GREEN, True, "Dialog confirm button, pressed."),
                                     ("dialogotmena", RED, False, "Dialog cancel button; its label is written over it."),
                                     ("dialogotmena1", RED, True, "Dialog cancel button, pressed.")):
    def _reg(name=_name, col=_col, pressed=_pressed, what=_what):
        @look(name, 180, 80, shape="box", note=what)
        def draw(s):
            tile(s, 180, 80, col, pressed=pressed, r=24, lift=6)
    _reg()

