/*
 * Keeps the warning at the view's position until the astronaut is right of the left limit.
 */
#include "tutorial/alarmL1.hpp"

#include "flight/flight_tables.hpp"
#include "tutorial/astronavt1.hpp"

namespace tutorial {

void alarmL1::create()
{
    depth = -1;
    setLook("alarmL");
}

void alarmL1::frame()
{
    x = viewX();
    y = viewY();
    const astronavt1* a = find<astronavt1>();
    // The astronaut is held at kLeftLimit - 1, so the warning stays until it really moves back
    // inside.
    if (a && a->x > flight::kLeftLimit) destroy();
}

}  // namespace tutorial
