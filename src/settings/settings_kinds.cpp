/*
 * Ties each of the screen's types to the name it is registered under; the two sound switches are
 * separate instances of one template, so each needs its own entry.
 */
#include "settings/settings_kinds.hpp"

#include "settings/astronautmenu1.hpp"
#include "settings/buttoncolor.hpp"
#include "settings/buttonzvuk.hpp"
#include "settings/controller_setting.hpp"
#include "settings/exit_button11.hpp"

namespace settings {

void registerKinds(rt::KindRegistry& k)
{
    k.add<controller_setting>("controller_setting");
    k.add<buttonzvuk1>("buttonzvuk1");
    k.add<buttonzvuk2>("buttonzvuk2");
    k.add<buttoncolor>("buttoncolor");
    k.add<astronautmenu1>("astronautmenu1");
    k.add<exit_button11>("exit_button11");
}

}  // namespace settings
