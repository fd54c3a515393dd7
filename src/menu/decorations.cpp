#include "menu/decorations.hpp"

#include "platform/looks.hpp"

#include <cmath>

namespace menu {

namespace {

constexpr std::array<double, 6> kSpeeds{10, 8, 7, 6, 5, 4};
// A comet's drawing angle by the side it starts from; it flies 210 degrees off it.
constexpr std::array<double, 3> kCometAnglesRight{0, 210, 270};
constexpr std::array<double, 3> kCometAnglesLeft{180, 135, 90};
constexpr double kCometHeading = 210;
constexpr std::array<double, 16> kUfoTilts{5, -5, 10, -10, 15, -15, 20, -20, 25, -25, 30, -30, 35, -35, 40, -40};

}  // namespace

void Decoration::create()
{
    depth = -1;
    rt::Random& r = random();
    razmer = r.pick(sizes_);
    xscale = yscale = razmer;
    const rt::Look* l = lookInfo();
    animSpeed = animFactor_ * (l ? l->speed : 0);
    setTimer(0, lifetime_);
    if (flight_ == Flight::Comet) {
        skor = r.pick(std::span<const double>(kSpeeds));
        // Launched at x -100 or 700, a comet knows its side by the sign of x.
        if (x > 0)
            angle = r.pick(std::span<const double>(kCometAnglesRight));
        else if (x < 0)
            angle = r.pick(std::span<const double>(kCometAnglesLeft));
        direction = std::fmod(angle + kCometHeading, 360);
        speed = skor;
    } else if (flight_ == Flight::Ufo) {
        skor = r.pick(std::span<const double>(kSpeeds));
        const double tilt = r.pick(std::span<const double>(kUfoTilts));
        if (x > 0)
            angle = 180 + tilt;
        else if (x < 0)
            angle = tilt;
        // Flying leftward it would hang upside down: mirrored, it keeps its dome up.
        if (angle >= 90) yscale = -razmer;
        direction = angle;
        speed = skor;
    }
}

void Decoration::frame()
{
    if (flight_ != Flight::None) speed = skor;
    if (!follows_) return;
    if (g().sdvig == 1)
        x -= 5;
    else if (g().sdvig == 2)
        x += 5;
}

void Decoration::timer(int index)
{
    if (index == 0) destroy();
}

void Decoration::fields(rt::FieldVisitor& v)
{
    v.field("razmer", razmer);
    if (flight_ != Flight::None) v.field("skor", skor);
}

}  // namespace menu
