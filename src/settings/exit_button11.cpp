/*
 * Saves the settings first, then asks for the menu screen.
 */
#include "settings/exit_button11.hpp"

#include "core/boot.hpp"
#include "core/saves.hpp"

namespace settings {

void exit_button11::act()
{
    core::settingsSave(g(), store());
    goTo(core::kMenuScreen);
}

}  // namespace settings
