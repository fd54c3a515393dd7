/*
 * Turns a growing angle into a point on an ellipse: at 0.3 degrees a frame a full lap takes 1200
 * frames.
 */
#include "settings/astronautmenu1.hpp"
#include "platform/math/exact_math.hpp"

#include <cmath>
#include <numbers>

namespace settings {

void astronautmenu1::create()
{
    setLook("astronavt_spr");
    d = 0;
    if (g().muz == 1 && !audio().playing("fon1")) audio().loop("fon1");
}

void astronautmenu1::frame()
{
    d += 0.3;
    const double r = d * std::numbers::pi / 180;
    x = kCentreX + kRx * rt::math::cos(r);
    y = kCentreY - kRy * rt::math::sin(r);
}

}  // namespace settings
