/*
 * Keeps the warning at the view's position until the astronaut is left of the right limit.
 */
#include "tutorial/alarmR1.hpp"

#include "flight/flight_tables.hpp"
#include "tutorial/astronavt1.hpp"

namespace tutorial {

void alarmR1::create()
{
    depth = -1;
    setLook("alarmR");
}

void alarmR1::frame()
{
    x = viewX();
    y = viewY();
    const astronavt1* a = find<astronavt1>();
    // The astronaut is held at kRightLimit + 1, so the warning stays until it really moves back
    // inside.
    if (a && a->x < flight::kRightLimit) destroy();
}

}  // namespace tutorial
