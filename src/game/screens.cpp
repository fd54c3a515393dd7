// Every screen by name with the entities that stand on it from its start.
#include "core/boot.hpp"
#include "game/game.hpp"
#include "tournament/tournament_screens.hpp"
#include "tutorial/tutorial.hpp"

namespace game {

void addScreens(rt::Runtime& r)
{
    r.addScreen({core::kSplashScreen, {{"kontr", 0, 0, 0}}});
    r.addScreen({core::kCounterLoadScreen, {{"controller4", 0, 0, 0}}});
    r.addScreen({core::kMenuScreen,
                 {{"controlmenu", 0, 0, -2}, {"fondviz", 0, 0, 0}, {"controlbonus", 0, 0, 0}, {"loadingbig", 300, 600, -8}}});
    // The astronaut first: the hazard spawner reads its position on creation.
    r.addScreen({"room0",
                 {{"astronavt", 300, 700, 1},
                  {"objCamera", 300, 600, 0},
                  {"dira", 300, 1400, 0},
                  {"controller", 0, 0, -5},
                  {"controller2", 0, 0, -6}}});
    // The controller's position places the figures and the stars' launch point.
    r.addScreen({"room1", {{"controller3", 10, -10, -3}}});
    tutorial::addScreen(r);
    // Controllers that draw a backdrop stand behind their buttons.
    r.addScreen({"roomsetting", {{"controller_setting", 300, 600, 0}}});
    r.addScreen({"magaz", {{"controlmagaz", 300, 600, 0}}});
    r.addScreen({"ruletkaroom", {{"controlrulet", 300, 600, 0}, {"objRuletka", 300, 600, -1}}});
    tournament::addScreens(r);
}

}  // namespace game
