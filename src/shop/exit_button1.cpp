#include "shop/exit_button1.hpp"

#include "core/boot.hpp"
#include "core/saves.hpp"

namespace shop {

void exit_button1::act()
{
    core::progressSave(g(), store());
    goTo(core::kMenuScreen);
}

}  // namespace shop
