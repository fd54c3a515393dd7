// Every kind of the game by name, with its base kind, and the numbered kinds of the
// hazard and decoration pools.
#include "core/boot.hpp"
#include "game/game.hpp"
#include "flight/alarmL.hpp"
#include "flight/alarmR.hpp"
#include "flight/astronavt.hpp"
#include "flight/bon.hpp"
#include "flight/button_menu.hpp"
#include "flight/button_pereigrat.hpp"
#include "flight/button_restart.hpp"
#include "flight/button_vozr1.hpp"
#include "flight/controller.hpp"
#include "flight/controller2.hpp"
#include "flight/controller3.hpp"
#include "flight/dira.hpp"
#include "flight/exit_button.hpp"
#include "flight/gameover.hpp"
#include "flight/hazards.hpp"
#include "flight/korabl.hpp"
#include "flight/nextlvl.hpp"
#include "flight/objCamera.hpp"
#include "flight/shit.hpp"
#include "flight/vspishka.hpp"
#include "flight/yellowstar.hpp"
#include "menu/menu_kinds.hpp"
#include "settings/settings_kinds.hpp"
#include "shop/shop_kinds.hpp"
#include "tournament/tournament_screens.hpp"
#include "tutorial/tutorial.hpp"

#include <initializer_list>
#include <string>

namespace game {

void registerKinds(rt::KindRegistry& k)
{
    // Boot and loading covers.
    k.add<core::kontr>("kontr");
    k.add<core::controller4>("controller4");
    k.add<core::loadingbig>("loadingbig");
    k.add<core::loading>("loading");

    // Campaign flight: the astronaut and what frames its climb, the level controller
    // with its warnings, bonus buttons, shield and game-over overlay.
    k.add<flight::astronavt>("astronavt");
    k.add<flight::vspishka>("vspishka");
    k.add<flight::objCamera>("objCamera");
    k.add<flight::dira>("dira");
    k.add<flight::korabl>("korabl");
    k.add<flight::controller>("controller");
    k.add<flight::alarmL>("alarmL");
    k.add<flight::alarmR>("alarmR");
    k.add<flight::gameover>("gameover");
    k.add<flight::bon1>("bon1");
    k.add<flight::bon2>("bon2");
    k.add<flight::bon3>("bon3");
    k.add<flight::shit>("shit");
    k.add<flight::button_restart>("button_restart");
    k.add<flight::exit_button>("exit_button");
    k.add<flight::button_vozr1>("button_vozr1");

    // Hazards: the base every hazard kind number is a kind of, its families, and the
    // spawner that drops them.
    k.addBase<flight::vragi>("vragi");
    k.add<flight::asteroid1>("asteroid1", "vragi");
    k.add<flight::asteroid5>("asteroid5", "vragi");
    k.add<flight::asteroid6>("asteroid6", "vragi");
    k.add<flight::asteroid7>("asteroid7", "vragi");
    k.add<flight::asteroid8>("asteroid8", "vragi");
    k.add<flight::oskolok11>("oskolok11", "vragi");
    k.add<flight::nlo1>("nlo1", "vragi");
    k.add<flight::nlo2>("nlo2", "vragi");
    k.add<flight::controller2>("controller2");
    // Each hazard kind number flies as its family and shows its own picture vrag<N>.
    // 136 is the one sent in from the side: the aiming UFO flies at the astronaut.
    const struct {
        const char* family;
        std::initializer_list<int> numbers;
    } hazardNumbers[] = {
        {"asteroid1", {109, 111, 121, 130}},
        {"asteroid5", {112, 122, 131}},
        {"asteroid6", {113, 123, 132}},
        {"asteroid7", {114, 124}},
        {"asteroid8", {115, 125, 134}},
        {"oskolok11", {116, 117}},
        {"nlo2", {118, 135}},
        {"nlo1", {133, 136}},
    };
    for (const auto& h : hazardNumbers)
        for (int n : h.numbers) k.addNumber(n, h.family, "vrag" + std::to_string(n));

    // The level result screen.
    k.add<flight::controller3>("controller3");
    k.add<flight::yellowstar>("yellowstar");
    k.add<flight::button_menu>("button_menu");
    k.add<flight::button_pereigrat>("button_pereigrat");
    k.add<flight::nextlvl>("nextlvl");

    // The galaxy menu.
    menu::registerKinds(k);

    // The tutorial.
    tutorial::registerKinds(k);

    // The settings screen, the shop and the roulette.
    settings::registerKinds(k);
    shop::registerKinds(k);
    // The tournament.
    tournament::registerKinds(k);
}

}  // namespace game
