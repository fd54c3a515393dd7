#include "flight/vspishka.hpp"
#include "platform/math/exact_math.hpp"

#include "flight/flight_tables.hpp"

#include <cmath>
#include <numbers>

namespace flight {

namespace {

// Degrees counter-clockwise from the right, with y growing downward; 0 for no distance.
double directionTo(double fromX, double fromY, double toX, double toY)
{
    const double d = rt::math::atan2(fromY - toY, toX - fromX) * 180.0 / std::numbers::pi;
    return d < 0 ? d + 360 : d;
}

}  // namespace

void vspishka::create()
{
    depth = 2;
    setLook("vspishka");
    // The picture's flame points toward 220 degrees.
    angle = directionTo(x, y, touch().x, touch().y) - 220;
    // Tinted from its first frame, before its own frame handler runs.
    if (auto c = flashColour(g().colorvsp)) tint = *c;
}

void vspishka::frame()
{
    const char* followed = g().obuchenie == 1 ? "astronavt" : "astronavt1";
    if (const rt::Entity* a = room().first(followed)) {
        x = a->x;
        y = a->y;
    }
    if (frameIndex >= 33) destroy();
    if (auto c = flashColour(g().colorvsp)) tint = *c;
}

}  // namespace flight
