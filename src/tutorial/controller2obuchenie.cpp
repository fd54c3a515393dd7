/*
 * Drives the tutorial through the shared step value shagobuch, which astronavt1, dalee and
 * bon1obuch also move on. Each frame it follows the astronaut and then reacts to the step, making
 * missing guides and starting timers; the timers release the asteroid and the hazards, and draw
 * shows the step's overlay. Its own etapp makes sure that each of those two releases is scheduled
 * once, and is separate from the astronaut's field of the same name.
 */
#include "tutorial/controller2obuchenie.hpp"

#include "core/outlined_text.hpp"
#include "flight/korabl.hpp"
#include "flight/spawn_table.hpp"
#include "tutorial/asteroid1obuch.hpp"
#include "tutorial/astronavt1.hpp"
#include "tutorial/dalee.hpp"
#include "tutorial/palets.hpp"
#include "tutorial/steps.hpp"

namespace tutorial {

namespace {

constexpr double kAbove = 1300;     // the spawn point above the astronaut
constexpr double kRockAbove = 700;  // the tutorial asteroid's start above the astronaut
constexpr double kHazardDepth = -3;
// The delays here are timer counts in frames.
constexpr int kFirstStep = 50;
constexpr int kRockDelay = 200;
constexpr int kStreamDelay = 100;
constexpr int kFirstSide = 1000;
constexpr int kSideEvery = 600;
constexpr int kSideKind = 136;
constexpr double kSideAfterLevel = 5;
constexpr double kHandsAside = 170;
constexpr double kMarkerBelowShip = 100;

}  // namespace

void controller2obuchenie::create()
{
    depth = -6;
    followAstronaut();
    setTimer(1, kFirstSide);
    core::Profile& p = g();
    p.shagobuch = 0;
    setTimer(2, kFirstStep);
    // The tutorial's own stock: a single shield. The real counts come back at its end.
    p.bonus1 = 1;
    p.bonus2 = 0;
    p.bonus3 = 0;
    p.etap = 1;
    etapp = 1;
}

void controller2obuchenie::followAstronaut()
{
    // With no astronaut, the last position is kept.
    if (const astronavt1* a = find<astronavt1>()) {
        x = a->x;
        y = a->y - kAbove;
    }
}

void controller2obuchenie::frame()
{
    followAstronaut();
    runSteps();
}

void controller2obuchenie::runSteps()
{
    core::Profile& p = g();
    const double step = p.shagobuch;
    if (step == 1 || step == 2 || step == 3 || step == 4) {
        // stepOf's result and its dalee are used unchecked, so steps 1 to 4 must each have an
        // entry with a button place.
        if (!exists<dalee>()) make<dalee>(viewX() + stepOf(step)->dalee->dx, viewY() + stepOf(step)->dalee->dy, -7);
    }
    if (step == 5 && !exists<palets>()) make<palets>(viewX() + palets::kDx, viewY() + palets::kDy, -7);
    // From the first jet until the asteroid freezes the flight, the step is held here.
    const astronavt1* a = find<astronavt1>();
    // The astronaut's first jet sets etap to 2. The test on its etapp stops this hold from
    // overwriting the 6 that it writes when the asteroid comes near and it freezes.
    if (p.etap == 2 && a && a->etapp < 3) {
        p.shagobuch = 5.5;
        if (etapp == 1) {
            setTimer(3, kRockDelay);
            etapp = 2;
        }
    }
    if (p.shagobuch == 6.5) {
        if (!exists<palets>()) make<palets>(viewX() - kHandsAside, viewY(), -7);
        if (!exists<palets1>()) make<palets1>(viewX() + kHandsAside, viewY(), -7);
    }
    // Step 6.8 lasts many frames; without the etapp test the timer would be set again in each of
    // them.
    if (p.shagobuch == 6.8 && etapp == 2) {
        etapp = 3;
        setTimer(0, kStreamDelay);
    }
    // The last step's button places itself.
    if (p.shagobuch == kLastStep && !exists<dalee>()) make<dalee>(x, y, -7);
}

void controller2obuchenie::timer(int index)
{
    core::Profile& p = g();
    if (index == 2) {
        p.shagobuch = 1;
    } else if (index == 3) {
        if (const astronavt1* a = find<astronavt1>()) make<asteroid1obuch>(a->x, a->y - kRockAbove, kHazardDepth);
    } else if (index == 0) {
        // The stream is the first level's: its pool and its intervals.
        const flight::SpawnLevel& level = *flight::spawnLevel(flight::kFirstLevel);
        // The 13 draws give steps of 50: 0 becomes -300, 6 becomes 0 and 12 becomes 300.
        const double offset = 50.0 * (static_cast<double>(random().below(13)) - 6);  // -300 .. 300
        room().createNumber(random().pick(level.pool), x + offset, y, kHazardDepth);
        // Each hazard sets the wait for the next, so the stream keeps itself going.
        setTimer(0, random().pick(level.intervals));
    } else if (index == 1) {
        if (p.lvl > kSideAfterLevel) {
            const double dx = random().pick({-700.0, -800.0, 700.0, 800.0});
            const double dy = random().pick({700.0, 800.0, 900.0});
            // This object stands 1300 above the astronaut, so a dy of 700 to 900 puts the hazard
            // 600 to 400 above it, and 700 or 800 to one side.
            room().createNumber(kSideKind, x + dx, y + dy, kHazardDepth);
        }
        // Set again even when the level is too low for a hazard: the timer fires at 1000, 1600,
        // 2200 and so on.
        setTimer(1, kSideEvery);
    }
}

void controller2obuchenie::draw(rt::Canvas& canvas)
{
    const double step = g().shagobuch;
    if (step == 7.5) {
        if (const flight::korabl* ship = find<flight::korabl>())
            canvas.sprite("sprite214", 0, ship->x, ship->y + kMarkerBelowShip);
        return;
    }
    const Step* s = stepOf(step);
    if (!s) return;
    canvas.sprite(s->picture, 0, viewX(), viewY());
    canvas.setHAlign(rt::HAlign::Center);
    canvas.setVAlign(rt::VAlign::Middle);
    // Steps are compared by address, which relies on stepOf returning the same entry for the same
    // step.
    if (s != textStep_) {
        stepText_ = rt::Text::shared(std::string(s->text));
        textStep_ = s;
    }
    core::draw_text_ol11(canvas, viewX() + s->anchor.dx, viewY() + s->anchor.dy, stepText_, core::kWhite, core::kBlack);
}

void controller2obuchenie::fields(rt::FieldVisitor& v)
{
    v.field("etapp", etapp);
}

}  // namespace tutorial
