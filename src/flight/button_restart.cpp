/*
 * Counts the attempt and adds the clicks before saving, then reloads the level with the shield
 * flag raised; frame keeps the button fixed relative to the view.
 */
#include "flight/button_restart.hpp"

#include "core/saves.hpp"

namespace flight {

void button_restart::create()
{
    Button::create();
    depth = -6;
}

void button_restart::frame()
{
    x = viewX() + kDx;
    y = viewY() + kDy;
}

void button_restart::act()
{
    core::Profile& p = g();
    p.popitka += 1;
    p.kolvokriptonit += p.schet;
    core::counterSave(p, store());
    core::kryptoniteSave(p, store());
    p.ssshit = 1;
    goTo("room0");
}

}  // namespace flight
