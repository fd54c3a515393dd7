#include "shop/exit_button1.hpp"

#include "core/boot.hpp"
#include "core/saves.hpp"
#include "shop/objRuletka.hpp"

namespace shop {

void exit_button1::act()
{
    // A spin is paid for with a video: leaving before its prize is in would lose it.
    if (const objRuletka* wheel = find<objRuletka>())
        if (g().itog == 1 || wheel->timerLeft(0) > 0) return;
    core::progressSave(g(), store());
    goTo(core::kMenuScreen);
}

}  // namespace shop
