/*
 * Directs a campaign level around the astronaut's hp. While it lives the bonus buttons are kept in
 * place; once hp falls below 1 they give way to the overlay. The alarms start the side countdown
 * by merely existing, and end it by calling resetCountdown; frame starts the timer, timer does the
 * ticking, and frame acts on the result.
 */
#include "flight/controller.hpp"

#include "flight/alarmL.hpp"
#include "flight/alarmR.hpp"
#include "flight/astronavt.hpp"
#include "flight/bon.hpp"
#include "flight/button_restart.hpp"
#include "flight/button_vozr1.hpp"
#include "flight/dira.hpp"
#include "flight/exit_button.hpp"
#include "flight/flight_tables.hpp"
#include "flight/gameover.hpp"
#include "flight/hud.hpp"
#include "flight/korabl.hpp"
#include "flight/shit.hpp"

#include <string>

namespace flight {

namespace {

template <class T>
void removeAll(const rt::Room& room)
{
    room.each<T>([](T& e) { e.destroy(); });
}

}  // namespace

void controller::create()
{
    room().background = std::string(kBackgrounds[random().below(kBackgrounds.size())]);
    taimer = 3;
    c = 1;
    g().schet = 0;
    makeBonusButtons();
    // A level for which shipHeight gives no value gets no ship, and one already in the room is
    // kept.
    if (auto shipY = shipHeight(g().lvl); shipY && !exists<korabl>()) make<korabl>(kShipX, *shipY, 2);
}

void controller::makeBonusButtons()
{
    const BonusButton& b1 = kBonusButtons[1];
    const BonusButton& b2 = kBonusButtons[2];
    const BonusButton& b3 = kBonusButtons[3];
    if (!exists<bon1>()) make<bon1>(viewX() + b1.dx, viewY() + b1.dy, -4);
    if (!exists<bon2>()) make<bon2>(viewX() + b2.dx, viewY() + b2.dy, -4);
    if (!exists<bon3>()) make<bon3>(viewX() + b3.dx, viewY() + b3.dy, -4);
}

// Runs every frame while the astronaut is dead, so each piece is made only if absent. Restart
// needs attempts left in popitka1, and revive needs vozroz still at 1, which a revive or a dira
// contact clears.
void controller::raiseOverlay()
{
    const astronavt* a = find<astronavt>();
    if (!exists<gameover>()) make<gameover>(viewX(), viewY(), -5);
    if (g().popitka1 > 0 && !exists<button_restart>())
        make<button_restart>(viewX() + button_restart::kDx, viewY() + button_restart::kDy, -6);
    if (!exists<exit_button>()) make<exit_button>(viewX() + exit_button::kDx, viewY() + exit_button::kDy, -6);
    if (a && a->vozroz == 1 && !exists<button_vozr1>())
        make<button_vozr1>(viewX() + button_vozr1::kDx, viewY() + button_vozr1::kDy, -6);
    removeAll<bon1>(room());
    removeAll<bon2>(room());
    removeAll<bon3>(room());
}

// Ticks only while an alarm stands: with none left the timer is not set again and the chain ends.
// From 3, ticks 60 frames apart give 2, 1 and 0, so the astronaut has about 180 frames to return.
void controller::timer(int index)
{
    if (index != 0) return;
    if (exists<alarmR>()) {
        taimer -= 1;
        setTimer(0, 60);
    }
    if (exists<alarmL>()) {
        taimer -= 1;
        setTimer(0, 60);
    }
}

void controller::frame()
{
    astronavt* a = find<astronavt>();
    // Tested before the countdown below can zero hp, so a timeout brings up the overlay one frame
    // later.
    if (a && a->hp < 1) raiseOverlay();
    // Clearing c makes this start happen once per countdown; without it every frame would set the
    // timer anew while the alarm stands.
    if (exists<alarmR>() && c == 1) {
        c = 0;
        setTimer(0, 60);
    }
    if (exists<alarmL>() && c == 1) {
        c = 0;
        setTimer(0, 60);
    }
    // Brings the buttons back after a revive, since the overlay removed them.
    if (a && a->hp > 0) makeBonusButtons();
    if (taimer < 1) {
        taimer = 0;
        if (a) a->hp = 0;
    }
    // The restart sets the flag for the next run in this frame's touch phase; the run
    // being left must not take that run's shield.
    if (g().ssshit == 1 && a && !runtime().pendingScreen()) {
        a->sshit = 1;
        g().ssshit = 0;
    }
}

void controller::draw(rt::Canvas& canvas)
{
    drawHud(canvas);
}

void controller::drawHud(rt::Canvas& canvas)
{
    Hud hud;
    hud.astronaut = find<astronavt>();
    hud.ship = find<korabl>();
    hud.hole = find<dira>();
    hud.shield = find<shit>();
    // Set only while an alarm stands; otherwise the HUD keeps its default for no countdown.
    if (exists<alarmR>() || exists<alarmL>()) hud.countdown = taimer;
    flight::drawHud(canvas, viewX(), viewY(), hud, hudTexts_, g());
}

void controller::fields(rt::FieldVisitor& v)
{
    v.field("taimer", taimer);
    v.field("c", c);
}

}  // namespace flight
