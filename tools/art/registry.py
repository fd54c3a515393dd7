"""The list of looks: each with its manifest entry and the function that draws it."""

from svgkit import Svg

LOOKS = []


def look(name, w, h, frames=1, speed=0.0, origin=None, shape="none", note="", **shape_args):
    """Registers fn(svg) as the drawing of a look; the origin defaults to the
    frame's centre."""

    def deco(fn):
        def draw():
            s = Svg(w, h, frames)
            fn(s)
            return s
        LOOKS.append(dict(name=name, w=w, h=h, frames=frames, speed=speed,
                          origin=origin if origin is not None else (w // 2, h // 2),
                          shape=shape, note=note, draw=draw, **shape_args))
        return fn
    return deco
