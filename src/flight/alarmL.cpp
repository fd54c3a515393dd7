/*
 * Holds the left warning picture on the view each frame until the astronaut is strictly inside the
 * left limit, then idles the countdown and removes itself.
 */
#include "flight/alarmL.hpp"

#include "flight/astronavt.hpp"
#include "flight/controller.hpp"
#include "flight/flight_tables.hpp"

namespace flight {

void alarmL::create()
{
    depth = -1;
    setLook("alarmL");
}

void alarmL::frame()
{
    x = viewX();
    y = viewY();
    const astronavt* a = find<astronavt>();
    if (a && a->x > kLeftLimit) {
        if (controller* c = find<controller>()) c->resetCountdown();
        destroy();
    }
}

}  // namespace flight
