/*
 * Fills the game's tables for the tournament: registerKinds ties name strings to C++ types, and
 * addScreens lists which named kinds each of three screens starts with and where. The two halves
 * meet through those strings, so a kind renamed in one must be renamed in the other. The run
 * screen also places astronavt, objCamera and dira, whose names are not registered here, so it
 * relies on another registration for them.
 */
#include "tournament/tournament_screens.hpp"

#include "tournament/alarmtur.hpp"
#include "tournament/bonnus.hpp"
#include "tournament/buttons.hpp"
#include "tournament/controller2turnir.hpp"
#include "tournament/controller_turnira.hpp"
#include "tournament/controllerturnir.hpp"
#include "tournament/prompt.hpp"
#include "tournament/prosmotr.hpp"
#include "tournament/show_leaderboard.hpp"
#include "tournament/turnirbutton.hpp"

namespace tournament {

void registerKinds(rt::KindRegistry& k)
{
    k.add<turnirbutton>("turnirbutton");
    k.add<controller_turnira>("controller_turnira");
    k.add<play_buttonturnir>("play_buttonturnir");
    k.add<show_leaderboard>("show_leaderboard");
    k.add<prosmotr>("prosmotr");
    k.add<exit_buttonprosmotr>("exit_buttonprosmotr");

    k.add<controllerturnir>("controllerturnir");
    k.add<controller2turnir>("controller2turnir");
    k.add<alarmLtur>("alarmLtur");
    k.add<alarmRtur>("alarmRtur");
    k.add<exit_buttonturnir>("exit_buttonturnir");
    k.add<exit_buttonturnir1>("exit_buttonturnir1");
    k.add<button_restartturnir>("button_restartturnir");
    k.add<button_vozr2>("button_vozr2");
    k.add<tablrekord>("tablrekord");
    k.add<buttonyes>("buttonyes");
    k.add<buttonno>("buttonno");

    // The pickups fall by kind number, as hazards do, but are no hazards.
    k.addBase<ParkingPickup>("bonnus");
    k.add<bonnus1>("bonnus1", "bonnus");
    k.add<bonnus2>("bonnus2", "bonnus");
    k.add<bonnus3>("bonnus3", "bonnus");
    k.add<bonnus4>("bonnus4");
    for (int i = 0; i < 4; ++i) {
        // Kind names count from 1 and the number table from 0: i = 0 ties kPickupNumbers[0] to
        // "bonnus1" with "bonnus1spr", and i = 3 ties the fourth entry to "bonnus4". The table
        // therefore needs at least four entries, in the order of the names.
        const std::string name = "bonnus" + std::to_string(i + 1);
        k.addNumber(kPickupNumbers[static_cast<std::size_t>(i)], name, name + "spr");
    }
}

void addScreens(rt::Runtime& r)
{
    r.addScreen({kTournamentMenu, {{"controller_turnira", 0, 0, 5}}});
    // The astronaut first: the spawner reads its position on creation.
    r.addScreen({kTournamentRun,
                 {{"astronavt", 300, 700, 1},
                  {"objCamera", 300, 600, 0},
                  {"dira", 300, 1400, 0},
                  {"controllerturnir", 0, 0, -7},
                  {"controller2turnir", 0, 0, -6},
                  {"exit_buttonturnir", 550, 50, -6}}});
    r.addScreen({kWatchScreen, {{"prosmotr", 0, 0, 0}, {"exit_buttonprosmotr", 550, 50, -6}}});
}

}  // namespace tournament
