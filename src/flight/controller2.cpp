/*
 * Feeds hazards into a level from a point kept 1300 above the astronaut. Timer 0 drops a random
 * kind from the level's pool and timer 1 sends in one from the side, each setting its own next
 * firing. On death it also draws the run's figures over the view.
 */
#include "flight/controller2.hpp"

#include "core/outlined_text.hpp"
#include "flight/astronavt.hpp"
#include "flight/spawn_table.hpp"

#include <string>

namespace flight {

namespace {

constexpr double kAbove = 1300;
constexpr double kHazardDepth = -3;
constexpr int kFirstFall = 60;
constexpr int kFirstSide = 1000;
constexpr int kSideEvery = 600;
constexpr int kSideKind = 136;
constexpr double kSideAfterLevel = 5;  // from level 6 on

}  // namespace

void controller2::create()
{
    followAstronaut();
    setTimer(0, kFirstFall);
    setTimer(1, kFirstSide);
}

void controller2::frame()
{
    followAstronaut();
    // The menu button lowers popitka1 without a floor, so it is held at zero here.
    if (g().popitka1 < 0) g().popitka1 = 0;
}

void controller2::timer(int index)
{
    if (index == 0) {
        // Outside the sixteen levels nothing falls, and the stream stops for good.
        const SpawnLevel* level = spawnLevel(g().lvl);
        if (!level) return;
        const int kind = random().pick(level->pool);
        const double offset = 50.0 * (static_cast<double>(random().below(13)) - 6);  // -300 .. 300
        room().createNumber(kind, x + offset, y, kHazardDepth);
        setTimer(0, random().pick(level->intervals));
    } else if (index == 1) {
        if (g().lvl > kSideAfterLevel) {
            // Measured from the raised spawn point: a dy of 700 is 600 above the astronaut and 900
            // is 400 above. The smallest dx is 700, so none starts straight overhead.
            const double dx = random().pick({-800.0, -700.0, 700.0, 800.0});
            const double dy = random().pick({700.0, 800.0, 900.0});
            room().createNumber(kSideKind, x + dx, y + dy, kHazardDepth);
        }
        // Set again whatever the level, so the timer keeps running on early levels without making
        // anything.
        setTimer(1, kSideEvery);
    }
}

void controller2::draw(rt::Canvas& c)
{
    const astronavt* hero = find<astronavt>();
    // Same threshold as controller::raiseOverlay, so the figures accompany the overlay.
    if (!hero || hero->hp >= 1) return;
    drawRunFigures(c, viewX(), viewY(), *hero, g().popitka);
}

// Gives back only the caller's colour; font, alignment and alpha stay as set here. An empty fourth
// text leaves its line out.
void drawRunFigures(rt::Canvas& c, double vx, double vy, const astronavt& hero, double popitka, std::string_view fourth)
{
    const rt::Colour remembered = c.colour();
    c.setFont("font01");
    c.setHAlign(rt::HAlign::Left);
    c.setVAlign(rt::VAlign::Middle);
    c.setColour(core::kYellow);
    c.setAlpha(1);
    c.text(vx, vy - 470, "кликов: " + core::numberText(hero.klick));
    c.text(vx, vy - 370, "секунд: " + core::numberText(hero.sek));
    c.text(vx, vy - 270, "попыток: " + core::numberText(popitka));
    if (!fourth.empty()) c.text(vx, vy - 170, fourth);
    c.setColour(remembered);
}

void controller2::followAstronaut()
{
    // With no astronaut the spawn point stays where it last was.
    if (const astronavt* hero = find<astronavt>()) {
        x = hero->x;
        y = hero->y - kAbove;
    }
}

}  // namespace flight
