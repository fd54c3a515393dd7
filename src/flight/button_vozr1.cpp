/*
 * Takes down the game-over overlay once a revive is granted, this button included.
 */
#include "flight/button_vozr1.hpp"

#include "flight/button_restart.hpp"
#include "flight/controller.hpp"
#include "flight/exit_button.hpp"
#include "flight/gameover.hpp"

namespace flight {

void button_vozr1::revived()
{
    // A countdown left at zero would make controller::frame set hp back to 0.
    if (controller* c = find<controller>(); c && c->taimer < 1) c->resetCountdown();
    room().each<gameover>([](gameover& e) { e.destroy(); });
    room().each<exit_button>([](exit_button& e) { e.destroy(); });
    room().each<button_restart>([](button_restart& e) { e.destroy(); });
    room().each<button_vozr1>([](button_vozr1& e) { e.destroy(); });
}

}  // namespace flight
