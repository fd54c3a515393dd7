#include "tournament/bonnus.hpp"

#include "flight/astronavt.hpp"
#include "flight/shit.hpp"

namespace tournament {

namespace {

// The right-hand slot of the bonus bar, from the view centre.
constexpr double kBarDx = 220, kBarDy = 505;
constexpr int kLifetime = 1000;
constexpr int kArming = 5;

void removeShield(const rt::Room& room)
{
    room.each<flight::shit>([](flight::shit& s) { s.destroy(); });
}

}  // namespace

void Pickup::create()
{
    skor = random().pick({5.0, 2.0, 3.0, 6.0});
    direction = 270 + random().pick({5.0, 10.0, 15.0, 20.0, 25.0, 30.0, 35.0, 40.0, -5.0, -10.0, -15.0, -20.0, -25.0,
                                     -30.0, -35.0, -40.0});
    a = 0;
    b = 1;
    speed = skor / g().zamedl;
}

void Pickup::fall()
{
    speed = skor / g().zamedl;
}

flight::astronavt* Pickup::takenBy(rt::Entity& other) const
{
    if (!other.isA("astronavt")) return nullptr;
    auto& hero = static_cast<flight::astronavt&>(other);
    // A lost astronaut takes nothing: a hit point would bring it back behind the
    // game-over set, with its next loss never scored.
    return hero.hp >= 1 ? &hero : nullptr;
}

void Pickup::fields(rt::FieldVisitor& v)
{
    v.field("skor", skor);
    v.field("a", a);
    v.field("b", b);
}

void ParkingPickup::create()
{
    Pickup::create();
    stop = 0;
    aktiv = bonus_.span;
    setTimer(3, kLifetime);
}

void ParkingPickup::frame()
{
    if (stop == 0) {
        fall();
    } else {
        speed = 0;
        x = viewX() + kBarDx;
        y = viewY() + kBarDy;
    }
    // Its bonus put out by something else (a revive starts with none): nothing is left
    // to count, and it would stand in the bar for good.
    if (started_ && !inForce()) {
        destroy();
        return;
    }
    // Only a taken pickup counts: a falling one would drain while another of its kind
    // runs, and its end would cut that one short.
    if (stop == 1 && aktiv > 0 && g().bon == bonus_.running) {
        aktiv -= 1;
        counted();
    }
    if (aktiv < 1) {
        end();
        destroy();
    }
}

void ParkingPickup::timer(int index)
{
    if (index == 0) {
        started_ = true;
        start();
    } else if (index == 2) {
        startLate();
    } else if (index == 3 && stop == 0) {
        // Only a falling pickup runs out of life; a taken one runs its bonus to the end.
        destroy();
    }
}

void ParkingPickup::contact(rt::Entity& other)
{
    if (stop == 1) return;
    flight::astronavt* hero = takenBy(other);
    if (!hero) return;
    // One bonus at a time: whatever another pickup was running ends with it.
    room().each<ParkingPickup>([this](ParkingPickup& p) {
        if (&p != this && p.stop == 1) p.displace();
    });
    taken(*hero);
    stop = 1;
    speed = 0;
    setTimer(3, 0);
    setTimer(0, kArming);
}

void ParkingPickup::displace()
{
    if (started_ && inForce()) end();
    destroy();
}

void ParkingPickup::fields(rt::FieldVisitor& v)
{
    Pickup::fields(v);
    v.field("stop", stop);
    v.field("aktiv", aktiv);
}

void bonnus1::taken(flight::astronavt&)
{
    g().bon = 0;
    g().zamedl = 1;
    // The shield comes down and, since sshit stays, a fresh one goes up at once.
    removeShield(room());
}

void bonnus1::start()
{
    g().bon = 1;
    setTimer(2, kArming);
}

void bonnus1::startLate()
{
    g().bon = 1.5;
}

void bonnus1::end()
{
    g().bon = 0;
    if (flight::astronavt* hero = find<flight::astronavt>()) hero->sshit = 0;
}

void bonnus2::taken(flight::astronavt& hero)
{
    removeShield(room());
    hero.sshit = 0;
    g().bon = 0;
    g().zamedl = 1;
}

void bonnus2::start()
{
    g().bon = 2;
}

void bonnus2::end()
{
    g().bon = 0;
}

void bonnus3::taken(flight::astronavt& hero)
{
    removeShield(room());
    hero.sshit = 0;
    g().bon = 0;
}

void bonnus3::start()
{
    g().bon = 3;
}

void bonnus3::counted()
{
    g().zamedl = 10;
}

void bonnus3::end()
{
    g().bon = 0;
    g().zamedl = 1;
}

void bonnus4::frame()
{
    fall();
}

void bonnus4::contact(rt::Entity& other)
{
    if (flight::astronavt* hero = takenBy(other)) {
        hero->hp += 1;
        destroy();
    }
}

}  // namespace tournament
