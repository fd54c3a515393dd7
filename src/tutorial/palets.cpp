#include "tutorial/palets.hpp"

namespace tutorial {

namespace {

// The hand's picture is drawn at this part of its size.
constexpr double kScale = 0.3;

}  // namespace

void palets::create()
{
    depth = -7;
    setLook("palets");
    xscale = yscale = kScale;
}

void palets::frame()
{
    if (g().shagobuch < 6) {
        x = viewX() + kDx;
        y = viewY() + kDy;
    }
}

void palets1::create()
{
    depth = -7;
    setLook("palets");
    xscale = yscale = kScale;
}

}  // namespace tutorial
