/*
 * Counts its life down on a timer that rearms itself for the next frame, rides on its wearer, and
 * clears the armed flag of hazards it touches.
 */
#include "flight/shit.hpp"

#include "flight/astronavt.hpp"
#include "flight/vragi.hpp"

namespace flight {

void Shield::create()
{
    depth = -5;
    setLook("shit_spr");
    hpp = 500;
    setTimer(0, 1);
}

void Shield::timer(int index)
{
    if (index != 0) return;
    hpp -= 1;
    setTimer(0, 1);
}

void Shield::frame()
{
    Astronaut* a = wearer();
    if (a) {
        x = a->x;
        y = a->y;
    }
    if (hpp < 1) {
        if (a) a->sshit = 0;
        destroy();
    }
    // A dead astronaut's shield ends in the next frame.
    if (a && a->hp < 1) hpp = 0;
}

void Shield::contact(rt::Entity& other)
{
    // This test has to precede the static_cast, which checks nothing at run time.
    if (!other.isA("vragi")) return;
    auto& hazard = static_cast<vragi&>(other);
    // An already disarmed hazard is skipped, so lasting contact does not repeat the sound.
    if (hazard.b != 1) return;
    if (g().zvuk == 1) audio().play(random().pick({"hit1", "hit2"}));
    hazard.b = 0;
}

void Shield::fields(rt::FieldVisitor& v) { v.field("hpp", hpp); }

Astronaut* shit::wearer() const { return find<astronavt>(); }

}  // namespace flight
