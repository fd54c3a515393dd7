/*
 * Mirrors the left warning for the right limit; at exactly the limit a standing warning stays,
 * though astronavt::sideLimits would not raise a new one.
 */
#include "flight/alarmR.hpp"

#include "flight/astronavt.hpp"
#include "flight/controller.hpp"
#include "flight/flight_tables.hpp"

namespace flight {

void alarmR::create()
{
    depth = -1;
    setLook("alarmR");
}

void alarmR::frame()
{
    x = viewX();
    y = viewY();
    const astronavt* a = find<astronavt>();
    if (a && a->x < kRightLimit) {
        if (controller* c = find<controller>()) c->resetCountdown();
        destroy();
    }
}

}  // namespace flight
