/*
 * Books the finished run in the profile before writing both saves, so they include it. popitka1
 * may drop below zero here; controller2::frame lifts it back.
 */
#include "flight/button_menu.hpp"

#include "core/boot.hpp"
#include "core/saves.hpp"

namespace flight {

void button_menu::create()
{
    Button::create();
    depth = -5;
}

void button_menu::act()
{
    g().popitka += 1;
    g().popitka1 -= 1;
    g().kolvokriptonit += g().schet;
    core::counterSave(g(), store());
    core::progressSave(g(), store());
    goTo(core::kMenuScreen);
}

}  // namespace flight
