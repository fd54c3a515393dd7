/*
 * Places the run's buttons and carries out their presses. The exits and the restart are set again
 * each frame relative to the view, so they stay put on screen. Leaving and restarting change the
 * screen, while a revive keeps the room and re-arms both controllers.
 */
#include "tournament/buttons.hpp"

#include "core/saves.hpp"
#include "flight/gameover.hpp"
#include "tournament/controller2turnir.hpp"
#include "tournament/controllerturnir.hpp"
#include "tournament/prompt.hpp"
#include "tournament/tournament_screens.hpp"

namespace tournament {

void exit_buttonturnir::create()
{
    Button::create();
    xscale = yscale = kScale;
}

void exit_buttonturnir::frame()
{
    x = viewX() + kDx;
    y = viewY() + kDy;
}

void exit_buttonturnir::act()
{
    core::progressSave(g(), store());
    goTo(kTournamentMenu);
}

void exit_buttonturnir1::frame()
{
    x = viewX() + kDx;
    y = viewY() + kDy;
}

void exit_buttonturnir1::act()
{
    goTo(kTournamentMenu);
}

void button_restartturnir::create()
{
    Button::create();
    depth = -6;
}

void button_restartturnir::frame()
{
    x = viewX() + kDx;
    y = viewY() + kDy;
}

void button_restartturnir::act()
{
    // Both values are left in the profile for the next run: controllerturnir::frame turns ssshit
    // into the astronaut's shield and clears it.
    g().popitka += 1;
    g().ssshit = 1;
    goTo(kTournamentRun);
}

namespace {

template <class T>
void removeAll(const rt::Room& room)
{
    room.each<T>([](T& e) { e.destroy(); });
}

}  // namespace

void button_vozr2::revived()
{
    const rt::Room& r = room();
    removeAll<flight::gameover>(r);
    removeAll<exit_buttonturnir>(r);
    removeAll<exit_buttonturnir1>(r);
    removeAll<tablrekord>(r);
    removeAll<buttonyes>(r);
    removeAll<buttonno>(r);
    removeAll<button_restartturnir>(r);
    removeAll<button_vozr2>(r);
    // Without this the next loss would keep the old score, since controller2turnir takes one only
    // while v is 1.
    if (controller2turnir* c2 = find<controller2turnir>()) c2->v = 1;
    if (controllerturnir* c = find<controllerturnir>()) {
        // Lets raiseGameOver put up the score prompt again at the next loss.
        c->g = 1;
        // As in the campaign: a countdown that has run out starts afresh, or the revived
        // astronaut would be lost again in the next frame.
        if (c->taimer < 1) c->resetCountdown();
    }
}

}  // namespace tournament
