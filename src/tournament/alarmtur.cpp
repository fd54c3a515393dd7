/*
 * Keeps a side warning on the view's position until the astronaut is strictly inside the limit on
 * that side; while no astronaut is found, the warning stays.
 */
#include "tournament/alarmtur.hpp"

#include "flight/astronavt.hpp"
#include "flight/flight_tables.hpp"
#include "tournament/controllerturnir.hpp"

namespace tournament {

void SideWarning::create()
{
    depth = -1;
    setLook(look_);
}

void SideWarning::frame()
{
    x = viewX();
    y = viewY();
    const flight::astronavt* a = find<flight::astronavt>();
    if (a && (left_ ? a->x > flight::kLeftLimit : a->x < flight::kRightLimit)) {
        if (controllerturnir* c = find<controllerturnir>()) c->resetCountdown();
        destroy();
    }
}

}  // namespace tournament
