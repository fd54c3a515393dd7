#include "flight/button_restart.hpp"

#include "core/saves.hpp"

namespace flight {

void button_restart::create()
{
    depth = -6;
    setLook("restart1_spr");
}

void button_restart::frame()
{
    x = viewX() + kDx;
    y = viewY() + kDy;
}

void button_restart::press() { setLook("restart2_spr"); }

void button_restart::release()
{
    setLook("restart1_spr");
    core::Profile& p = g();
    p.popitka += 1;
    p.kolvokriptonit += p.schet;
    core::counterSave(p, store());
    core::kryptoniteSave(p, store());
    p.ssshit = 1;
    goTo("room0");
}

void button_restart::leave() { setLook("restart1_spr"); }

}  // namespace flight
