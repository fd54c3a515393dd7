/*
 * Spawns the run's hazards and pickups and takes its score. Timers 0, 1 and 2 drive the falling
 * hazards, the side hazards and the pickups, and each sets itself again after it fires. Every
 * spawn is placed relative to this object, which follows the astronaut. The score goes into the
 * profile, where controllerturnir reads it for the prompt.
 */
#include "tournament/controller2turnir.hpp"
#include "platform/math/exact_math.hpp"

#include "core/outlined_text.hpp"
#include "flight/astronavt.hpp"
#include "flight/controller2.hpp"
#include "flight/dira.hpp"
#include "flight/spawn_table.hpp"
#include "tournament/bonnus.hpp"

#include <cmath>

namespace tournament {

namespace {

constexpr double kAbove = 1300;
constexpr double kDepth = -3;
constexpr int kFirstFall = 60;
constexpr int kFirstSide = 1000, kSideEvery = 600, kSideKind = 136;
constexpr int kFirstPickup = 800;
// The tournament falls as level 12 does.
constexpr double kPoolLevel = 12;

// Gives a multiple of 50 from -300 to 300: a draw of 0 yields -300, 6 yields 0 and 9 yields 150.
double fallOffset(rt::Random& random)
{
    return 50.0 * (static_cast<double>(random.below(13)) - 6);
}

}  // namespace

void controller2turnir::create()
{
    depth = -6;
    followAstronaut();
    setTimer(0, kFirstFall);
    setTimer(1, kFirstSide);
    setTimer(2, kFirstPickup);
    v = 1;
}

void controller2turnir::frame()
{
    followAstronaut();
    const flight::astronavt* a = find<flight::astronavt>();
    const flight::dira* hole = find<flight::dira>();
    // The v flag freezes the score at the moment of loss, as this test stays true in later frames.
    // With the hole 300 across and 400 down, the distance is 500 and the score 50; without a hole
    // it is 0.
    if (a && a->hp < 1 && v == 1) {
        v = 0;
        g().schetturnir = hole ? rt::math::hypot(a->x - hole->x, a->y - hole->y) / 10 : 0;
    }
}

void controller2turnir::timer(int index)
{
    if (index == 0) {
        const flight::SpawnLevel* level = flight::spawnLevel(kPoolLevel);
        const int kind = random().pick(level->pool);
        const double dx = fallOffset(random());
        room().createNumber(kind, x + dx, y, kDepth);
        setTimer(0, random().pick(level->intervals));
    } else if (index == 1) {
        // Measured from 1300 above the astronaut, so a dy of 700 to 900 puts the hazard 600 to 400
        // above it, well out to one side.
        const double dx = random().pick({-700.0, -800.0, 700.0, 800.0});
        const double dy = random().pick({700.0, 800.0, 900.0});
        room().createNumber(kSideKind, x + dx, y + dy, kDepth);
        setTimer(1, kSideEvery);
    } else if (index == 2) {
        // Drawn in its own statement because C++ leaves the order of argument evaluation open; the
        // order of random draws stays fixed.
        const double dx = fallOffset(random());
        room().createNumber(random().pick(std::span<const int>(kPickupNumbers)), x + dx, y, kDepth);
        setTimer(2, random().pick({700, 800, 900, 1000}));
    }
}

void controller2turnir::draw(rt::Canvas& c)
{
    const flight::astronavt* hero = find<flight::astronavt>();
    if (!hero || hero->hp >= 1) return;
    flight::drawRunFigures(c, viewX(), viewY(), *hero, g().popitka, "счет: " + core::numberText(g().schetturnir));
}

void controller2turnir::fields(rt::FieldVisitor& vis)
{
    vis.field("v", v);
}

// With no astronaut in the room the last position is kept, and the timers go on spawning from
// there.
void controller2turnir::followAstronaut()
{
    if (const flight::astronavt* hero = find<flight::astronavt>()) {
        x = hero->x;
        y = hero->y - kAbove;
    }
}

}  // namespace tournament
