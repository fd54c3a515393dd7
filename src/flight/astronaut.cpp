/*
 * Supplies the movement, counting and damage steps that a derived astronaut strings together in
 * its own frame. A press sets the jet state, each later frame spends a step of it, and the end
 * check rearms it for the next press.
 */
#include "flight/astronaut.hpp"
#include "platform/math/exact_math.hpp"

#include "flight/objCamera.hpp"
#include "flight/vragi.hpp"
#include "flight/vspishka.hpp"

#include <cmath>

namespace flight {

namespace {

// Presses this far below the view centre and lower never jet.
constexpr double kBottomBand = 450;

}  // namespace

void Astronaut::create()
{
    depth = 1;
    xscale = yscale = 0.5;
    speed = 0;
    setLook("astronavt_spr");
    g().bon = 0;
    g().zamedl = 1;
    setTimer(2, 60);
}

void Astronaut::timer(int index)
{
    // Returning without setting the timer again ends the count at death; only a fresh setTimer
    // resumes it.
    if (index != 2 || hp <= 0) return;
    sek += 1;
    setTimer(2, 60);
}

bool Astronaut::pressAboveBand() const
{
    const objCamera* cam = find<objCamera>();
    const double camY = cam ? cam->y : viewY();
    return touch().pressed && hp > 0 && touch().y < camY + kBottomBand;
}

void Astronaut::startJet()
{
    klick += 1;
    skor = 0;
    rivok = 9;
    rasst = 100;
    a = 1;
}

void Astronaut::jetStep()
{
    const double px = touch().x, py = touch().y;
    if (px != x || py != y) {
        // The negative sign turns the step away from the pointer. From the 32nd step rivok is
        // below zero, so the last three steps drift back towards it by 0.3, 0.6 and 0.9 pixels,
        // and the branch below stops them overshooting.
        const double s = -rivok;
        const double dx = px - x, dy = py - y;
        const double d = rt::math::hypot(dx, dy);
        if (d <= s) {
            x = px;
            y = py;
        } else {
            x += s * dx / d;
            y += s * dy / d;
        }
    }
    // Starting at 100, 33 steps leave 1 and the 34th leaves -2, which endSpentJet takes as the
    // end.
    rasst -= 3;
    rivok -= 0.3;
}

void Astronaut::endSpentJet()
{
    if (rasst < 0) {
        a = 0;
        rasst = 100;
    }
}

void Astronaut::flash()
{
    make<vspishka>(x, y, 2);
    if (g().zvuk == 1) audio().play("pshsh");
}

void Astronaut::takeHit(vragi& hazard)
{
    // A shielded astronaut leaves the hazard armed, so it can still hurt once the shield is gone.
    if (hazard.b != 1 || sshit != 0) return;
    if (g().zvuk == 1) audio().play(random().pick({"hit1", "hit2"}));
    hp -= 1;
    hazard.b = 0;
}

void Astronaut::fields(rt::FieldVisitor& v)
{
    v.field("hp", hp);
    v.field("skor", skor);
    v.field("rivok", rivok);
    v.field("rasst", rasst);
    v.field("a", a);
    v.field("klick", klick);
    v.field("sek", sek);
    v.field("sshit", sshit);
    v.field("vozroz", vozroz);
}

}  // namespace flight
