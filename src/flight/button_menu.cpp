#include "flight/button_menu.hpp"

#include "core/boot.hpp"
#include "core/saves.hpp"

namespace flight {

void button_menu::create()
{
    depth = -5;
    setLook("sprbuttonmenu");
}

void button_menu::press() { setLook("sprbuttonmenu1"); }

void button_menu::release()
{
    setLook("sprbuttonmenu");
    g().popitka += 1;
    g().popitka1 -= 1;
    g().kolvokriptonit += g().schet;
    core::counterSave(g(), store());
    core::progressSave(g(), store());
    goTo(core::kMenuScreen);
}

void button_menu::leave() { setLook("sprbuttonmenu"); }

}  // namespace flight
