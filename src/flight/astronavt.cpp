/*
 * Runs the player's astronaut: frame moves it, checks the side limits and keeps the shield object
 * present, while contact settles what it touches. Both work on the hp, skor and sshit fields that
 * the level controller also reads or sets. Death is only hp below 1 here; the overlay and the
 * revive offer come from the controller.
 */
#include "flight/astronavt.hpp"

#include "flight/alarmL.hpp"
#include "flight/alarmR.hpp"
#include "flight/dira.hpp"
#include "flight/flight_tables.hpp"
#include "flight/korabl.hpp"
#include "flight/shit.hpp"
#include "flight/vragi.hpp"

#include <algorithm>

namespace flight {

void astronavt::frame()
{
    // The fall comes before the press is read, so the frame of a tap falls once more before
    // startJet clears skor.
    if (a == 0) fall();
    const bool tap = pressAboveBand();
    if (tap) startJet();
    if (a == 1 && rasst > 0) jetStep();
    endSpentJet();
    // Made after the jet step, so the flash appears where the astronaut now stands.
    if (tap) flash();
    sideLimits();
    if (hp < 1) {
        hp = 0;
        speed = 0;
        skor = 0;
    }
    // Fades from full to nothing in 56 frames.
    if (look() == "vzriv") alpha = std::max(0.0, alpha - 0.018);
    if (g().bon == 1) sshit = 1;
    if (sshit == 1 && !exists<shit>()) make<shit>(x, y, -5);
}

void astronavt::sideLimits()
{
    const bool tournament = g().turnir == 1;
    if (x < kLeftLimit) {
        if (tournament) {
            if (!room().first("alarmLtur")) room().create("alarmLtur", viewX(), viewY(), -1);
        } else if (!exists<alarmL>()) {
            make<alarmL>(viewX(), viewY(), -1);
        }
    }
    if (x > kRightLimit) {
        if (tournament) {
            if (!room().first("alarmRtur")) room().create("alarmRtur", viewX(), viewY(), -1);
        } else if (!exists<alarmR>()) {
            make<alarmR>(viewX(), viewY(), -1);
        }
    }
}

void astronavt::contact(rt::Entity& other)
{
    // The shield is not consulted here, and clearing vozroz keeps the revive button off the
    // overlay.
    if (other.isA("dira")) {
        speed = 0;
        skor = 0;
        hp = 0;
        vozroz = 0;
    } else if (other.isA("korabl")) {
        reachShip();
    } else if (other.isA("vragi")) {
        auto& hazard = static_cast<vragi&>(other);
        if (hazard.b != 1) return;
        takeHit(hazard);
        if (hp < 1) setLook("vzriv");
    }
}

void astronavt::reachShip()
{
    speed = 0;
    skor = 0;
    core::Profile& p = g();
    // Only a higher hp replaces the level's stored result, so a poorer replay loses nothing.
    for (int n = 1; n <= 16; ++n)
        if (p.lvl == n && hp > p.stepen[n]) p.stepen[n] = hp;
    p.hp1 = hp;
    // The result screen's menu button credits this count.
    p.schet = klick;
    p.rulpop += 1;
    goTo("room1");
}

void astronavt::revive()
{
    setLook("astronavt_spr");
    alpha = 1;
    hp = 1;
    sshit = 1;
    vozroz = 0;
    // Needed because the seconds timer does not rearm itself once it fires on a dead astronaut.
    setTimer(2, 60);
    // A bonus cut off by the death lost its button and with it the timers that would
    // have ended it; left standing it would block every bonus, or keep every hazard
    // exploding or slowed, for the rest of the run.
    g().bon = 0;
    g().zamedl = 1;
}

}  // namespace flight
