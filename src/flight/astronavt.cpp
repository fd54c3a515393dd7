#include "flight/astronavt.hpp"

#include "flight/alarmL.hpp"
#include "flight/alarmR.hpp"
#include "flight/dira.hpp"
#include "flight/flight_tables.hpp"
#include "flight/korabl.hpp"
#include "flight/objCamera.hpp"
#include "flight/shit.hpp"
#include "flight/vragi.hpp"
#include "flight/vspishka.hpp"

#include <algorithm>
#include <cmath>

namespace flight {

void astronavt::create()
{
    depth = 1;
    xscale = yscale = 0.5;
    speed = 0;
    setLook("astronavt_spr");
    // Every run begins with no bonus in force.
    g().bon = 0;
    g().zamedl = 1;
    setTimer(2, 60);
}

bool astronavt::tapAccepted() const
{
    const objCamera* cam = find<objCamera>();
    const double camY = cam ? cam->y : viewY();
    return touch().pressed && hp > 0 && touch().y < camY + 450;
}

void astronavt::jetStep()
{
    const double px = touch().x, py = touch().y;
    if (px == x && py == y) return;
    const double s = -rivok;
    const double dx = px - x, dy = py - y;
    const double d = std::hypot(dx, dy);
    if (d <= s) {
        x = px;
        y = py;
    } else {
        x += s * dx / d;
        y += s * dy / d;
    }
}

void astronavt::frame()
{
    if (a == 0) {
        skor += 0.04;
        y += skor;
    }
    const bool tap = tapAccepted();
    if (tap) {
        klick += 1;
        skor = 0;
        rivok = 9;
        rasst = 100;
        a = 1;
    }
    if (a == 1 && rasst > 0) {
        jetStep();
        rasst -= 3;
        rivok -= 0.3;
    }
    if (rasst < 0) {
        a = 0;
        rasst = 100;
    }
    if (tap) {
        make<vspishka>(x, y, 2);
        if (g().zvuk == 1) audio().play("pshsh");
    }
    sideLimits();
    if (hp < 1) {
        hp = 0;
        speed = 0;
        skor = 0;
    }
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

void astronavt::timer(int index)
{
    if (index != 2 || hp <= 0) return;
    sek += 1;
    setTimer(2, 60);
}

void astronavt::contact(rt::Entity& other)
{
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
        if (sshit == 0) {
            if (g().zvuk == 1) audio().play(random().pick({"hit1", "hit2"}));
            hp -= 1;
            hazard.b = 0;
        }
        if (hp < 1) setLook("vzriv");
    }
}

void astronavt::reachShip()
{
    speed = 0;
    skor = 0;
    core::Profile& p = g();
    for (int n = 1; n <= 16; ++n)
        if (p.lvl == n && hp > p.stepen[n]) p.stepen[n] = hp;
    p.hp1 = hp;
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
    setTimer(2, 60);
    // A bonus cut off by the death lost its button and with it the timers that would
    // have ended it; left standing it would block every bonus, or keep every hazard
    // exploding or slowed, for the rest of the run.
    g().bon = 0;
    g().zamedl = 1;
}

void astronavt::fields(rt::FieldVisitor& v)
{
    v.field("hp", hp);
    v.field("skor", skor);
    v.field("rivok", rivok);
    v.field("rasst", rasst);
    v.field("a", a);
    v.field("klick", klick);
    v.field("sek", sek);
    v.field("sshit", sshit);
    v.field("vozroz", vozroz);
}

}  // namespace flight
