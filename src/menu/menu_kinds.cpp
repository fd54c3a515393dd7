/*
 * Ties the menu's classes to the names by which screens and other entities create them. Planets
 * and their badges get one kind per number, and decorations are also reachable by kind number.
 * This must run before controlmenu is created, since it looks its table's kinds up then and skips
 * those not found.
 */
#include "menu/menu_kinds.hpp"

#include "menu/backdrop.hpp"
#include "menu/controlmenu.hpp"
#include "menu/decorations.hpp"
#include "menu/menu_buttons.hpp"
#include "menu/menu_tables.hpp"
#include "menu/planeta.hpp"
#include "menu/strelka.hpp"

#include <memory>
#include <string>

namespace menu {

void registerKinds(rt::KindRegistry& k)
{
    k.add<controlmenu>("controlmenu");
    k.add<fondviz>("fondviz");
    k.add<fonmenu>("fonmenu");
    k.add<astronautmenu>("astronautmenu");
    k.add<tablo1>("tablo1");
    k.add<tablo2>("tablo2");
    for (int n = 1; n <= kPlanets; ++n) {
        // Capturing n by value gives each factory its own planet number after the loop ends.
        k.add(planetKind(n), {}, [n] { return std::unique_ptr<rt::Entity>(new planeta(n)); });
        k.add(badgeKind(n), {}, [n] { return std::unique_ptr<rt::Entity>(new sstar(n)); });
    }
    k.add<kolco>("kolco");
    k.add<strelka1>("strelka1");
    k.add<strelka2>("strelka2");
    k.add<podskazka>("podskazka");
    k.add<play_button>("play_button");
    k.add<buttonmagaz>("buttonmagaz");
    k.add<settingbutton>("settingbutton");

    k.add<kometa1>("kometa1");
    k.add<kometa2>("kometa2");
    k.add<star>("star");
    k.add<star1>("star1");
    k.add<nlofon2>("nlofon2");
    k.add<nlofon3>("nlofon3");
    // Numbers 146 and 141 both lead to kometa2.
    for (const DecorationNumber& d : kDecorationNumbers) k.addNumber(d.number, d.kind, std::string(d.look));
}

}  // namespace menu
