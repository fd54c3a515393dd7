#!/usr/bin/env python3
"""Writes every look of Jetfall: assets/looks/<name>.svg and assets/looks.toml.

    python3 tools/art/make_looks.py            # all looks
    python3 tools/art/make_looks.py vrag dira  # only looks whose name starts so

The output is deterministic (every random pick comes from a seeded generator),
so running it again changes nothing unless the drawing code changed.
"""

import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from registry import LOOKS  # noqa: E402
import looks_flight  # noqa: E402,F401
import looks_result  # noqa: E402,F401
import looks_boot  # noqa: E402,F401
import looks_menu  # noqa: E402,F401
import looks_tutorial  # noqa: E402,F401
import looks_settings  # noqa: E402,F401
import looks_shop  # noqa: E402,F401
import looks_roulette  # noqa: E402,F401
import looks_tournament  # noqa: E402,F401
import looks_package  # noqa: E402,F401

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

HEADER = """\
# Looks of the game: each frame's size and origin in view pixels, the frame count,
# the animation rate and the collision shape used for contacts and touches.
# Animation frames lie side by side in one SVG (assets/looks/<name>.svg).
# size = [w, h] of one frame at scale 1; origin = [x, y] from the frame's top-left;
# speed = animation frames advanced per game frame (60 per second);
# shape = "circle" (radius, optional center = [dx, dy] from the origin),
# "box" (the whole frame), "polygon" (convex points = [[x, y], ...] relative to
# the origin) or "none".
# Written by tools/art/make_looks.py; edit the drawing code there and run it again.
"""


def fmt(v):
    if isinstance(v, float):
        return repr(round(v, 4))
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(fmt(x) for x in v) + "]"
    if isinstance(v, str):
        return f'"{v}"'
    return str(v)


def manifest_entry(lk):
    lines = [f"# {lk['note']}", f"[{lk['name']}]"]
    lines.append(f"size = {fmt([lk['w'], lk['h']])}")
    lines.append(f"origin = {fmt(list(lk['origin']))}")
    lines.append(f"frames = {lk['frames']}")
    lines.append(f"speed = {fmt(float(lk['speed']))}")
    lines.append(f"shape = {fmt(lk['shape'])}")
    if lk["shape"] == "circle":
        lines.append(f"radius = {fmt(lk['radius'])}")
        if lk.get("center"):
            lines.append(f"center = {fmt(list(lk['center']))}")
    if lk["shape"] == "polygon":
        lines.append(f"points = {fmt([list(p) for p in lk['points']])}")
    return "\n".join(lines)


def main(args):
    outdir = os.path.join(ROOT, "assets", "looks")
    os.makedirs(outdir, exist_ok=True)
    for lk in LOOKS:
        if args and not any(lk["name"].startswith(a) for a in args):
            continue
        svg = lk["draw"]()
        assert (svg.fw, svg.fh, svg.frames) == (lk["w"], lk["h"], lk["frames"]), lk["name"]
        with open(os.path.join(outdir, lk["name"] + ".svg"), "w") as f:
            f.write(svg.text())
    names = [lk["name"] for lk in LOOKS]
    assert len(names) == len(set(names)), "a look is defined twice"
    with open(os.path.join(ROOT, "assets", "looks.toml"), "w") as f:
        f.write(HEADER + "\n" + "\n\n".join(manifest_entry(lk) for lk in LOOKS) + "\n")
    print(f"{len(LOOKS)} looks")


if __name__ == "__main__":
    main(sys.argv[1:])
