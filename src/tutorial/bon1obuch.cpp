/*
 * Stays at its place in the bonus bar and, pressed at step 7, spends the shield, moves the script
 * to 7.5 and releases the frozen flight.
 */
#include "tutorial/bon1obuch.hpp"

#include "flight/flight_tables.hpp"
#include "tutorial/astronavt1.hpp"

namespace tutorial {

void bon1obuch::create()
{
    depth = -4;
    // One look whatever its availability: it is the button the step points at.
    setLook(flight::kBonusButtons[1].enabledLook);
}

void bon1obuch::frame()
{
    x = viewX() + flight::kBonusButtons[1].dx;
    y = viewY() + flight::kBonusButtons[1].dy;
}

void bon1obuch::press()
{
    core::Profile& p = g();
    if (p.bonus1 <= 0 || p.bon != 0 || p.shagobuch != 7) return;
    p.shagobuch = 7.5;
    p.zamedl = 1;
    if (astronavt1* a = find<astronavt1>()) a->etapp = 5;
    p.bonus1 -= 1;
    p.bon = 1;
    setTimer(0, 700);
    setTimer(1, 5);
}

void bon1obuch::timer(int index)
{
    // astronavt1 raises a shield while bon is exactly 1, so 1.5 ends that request after five
    // frames, while bon stays non-zero until timer 0.
    if (index == 1) g().bon = 1.5;
    if (index == 0) g().bon = 0;
}

}  // namespace tutorial
