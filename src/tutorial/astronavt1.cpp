#include "tutorial/astronavt1.hpp"
#include "platform/math/exact_math.hpp"

#include "flight/dira.hpp"
#include "flight/flight_tables.hpp"
#include "flight/korabl.hpp"
#include "flight/vragi.hpp"
#include "tutorial/alarmL1.hpp"
#include "tutorial/alarmR1.hpp"
#include "tutorial/asteroid1obuch.hpp"
#include "tutorial/palets.hpp"
#include "tutorial/shit1.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tutorial {

namespace {

constexpr double kApproach = 150;  // the asteroid this close freezes the flight
constexpr double kSideBand = 100;  // a side press: within this much up or down, more than this aside
constexpr double kAboveShip = 10;
constexpr double kAboveHole = 100;
constexpr double kFrozenZamedl = 300;

}  // namespace

bool astronavt1::sidePress() const
{
    const rt::Touch& t = touch();
    return t.pressed && std::abs(t.y - y) < kSideBand && std::abs(t.x - x) > kSideBand;
}

double astronavt1::asteroidGap() const
{
    double gap = std::numeric_limits<double>::infinity();
    if (!lookInfo()) return gap;
    const rt::Box mine = shape().bounds();
    room().each<asteroid1obuch>([&](asteroid1obuch& rock) {
        if (!rock.lookInfo()) return;
        const rt::Box its = rock.shape().bounds();
        const double dx = std::max({0.0, its.x1 - mine.x2, mine.x1 - its.x2});
        const double dy = std::max({0.0, its.y1 - mine.y2, mine.y1 - its.y2});
        gap = std::min(gap, rt::math::hypot(dx, dy));
    });
    return gap;
}

void astronavt1::frame()
{
    core::Profile& p = g();
    // The side press at the asteroid: the flight goes on, and the same press jets below.
    if (p.shagobuch == 6.5 && etapp == 3 && sidePress()) {
        etapp = 4;
        p.zamedl = 1;
        room().each<palets>([](palets& e) { e.destroy(); });
        room().each<palets1>([](palets1& e) { e.destroy(); });
        p.shagobuch = 6.8;
    }
    if (etapp == 4 && p.shagobuch == 6.8) {
        etapp = 5;
        setTimer(4, 500);
    }
    if (etapp == 2 && asteroidGap() < kApproach) {
        p.shagobuch = 6;
        room().each<palets>([](palets& e) { e.destroy(); });
        p.zamedl = kFrozenZamedl;
        skor = 0;
        etapp = 3;
        setTimer(3, 50);
    }
    if (a == 0 && p.shagobuch > 5 && etapp != 3) fall();
    const bool tap = pressAboveBand() && p.shagobuch > 4.5 && etapp != 3;
    if (tap) {
        if (etapp == 1) {
            p.etap = 2;
            etapp = 2;
        }
        startJet();
    }
    // A frozen jet keeps what is left of it for when the flight resumes.
    if (a == 1 && etapp != 3 && rasst > 0) jetStep();
    endSpentJet();
    if (tap) flash();
    if (hp < 1) hp = 1;
    if (p.bon == 1) sshit = 1;
    if (sshit == 1 && !exists<shit1>()) make<shit1>(x, y, -5);
    keepInField();
}

void astronavt1::keepInField()
{
    if (const flight::korabl* ship = find<flight::korabl>(); ship && y < ship->y - kAboveShip) y = ship->y - kAboveShip;
    if (const flight::dira* hole = find<flight::dira>(); hole && y > hole->y - kAboveHole) y = hole->y - kAboveHole;
    if (x < flight::kLeftLimit) {
        x = flight::kLeftLimit - 1;
        if (!exists<alarmL1>()) make<alarmL1>(viewX(), viewY(), -1);
    }
    if (x > flight::kRightLimit) {
        x = flight::kRightLimit + 1;
        if (!exists<alarmR1>()) make<alarmR1>(viewX(), viewY(), -1);
    }
}

void astronavt1::timer(int index)
{
    core::Profile& p = g();
    if (index == 3) {
        p.shagobuch = 6.5;
        skor = 0;
    } else if (index == 4) {
        p.shagobuch = 7;
        p.zamedl = kFrozenZamedl;
        etapp = 3;
    } else {
        Astronaut::timer(index);
    }
}

void astronavt1::contact(rt::Entity& other)
{
    if (other.isA("dira")) {
        // Held 100 pixels above the hole, the astronaut stays in touch with it; taking
        // its hit points there would refuse every press and keep it at the bottom for good.
        speed = 0;
        skor = 0;
        vozroz = 0;
    } else if (other.isA("korabl")) {
        // The frame that ends the tutorial leaves the hazards at full speed behind it.
        if (runtime().pendingScreen()) return;
        skor = 0;
        speed = 0;
        g().zamedl = kFrozenZamedl;
        g().shagobuch = 8;
        etapp = 3;
    } else if (other.isA("vragi")) {
        takeHit(static_cast<flight::vragi&>(other));
    }
}

void astronavt1::fields(rt::FieldVisitor& v)
{
    Astronaut::fields(v);
    v.field("etapp", etapp);
}

}  // namespace tutorial
