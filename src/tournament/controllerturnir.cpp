/*
 * Runs the rules of a tournament run frame by frame. A side warning starts a countdown on timer 0;
 * when that runs out the hit points are set to 0, and a loss brings up the game-over set. The
 * score shown in the prompt is not worked out here: controller2turnir stores it in the profile.
 * The revive button sets g back to 1 and resets a spent countdown.
 */
#include "tournament/controllerturnir.hpp"
#include "platform/math/exact_math.hpp"

#include "core/outlined_text.hpp"
#include "flight/astronavt.hpp"
#include "flight/dira.hpp"
#include "flight/flight_tables.hpp"
#include "flight/gameover.hpp"
#include "flight/hud.hpp"
#include "flight/shit.hpp"
#include "tournament/alarmtur.hpp"
#include "tournament/buttons.hpp"
#include "tournament/prompt.hpp"
#include "tournament/scores.hpp"

#include <cmath>
#include <string>

namespace tournament {

namespace {

// From the view centre. The hit points stand in the top-left corner, which the run
// leaves free (there is no ship to measure to): the top-right one holds the exit.
constexpr double kHpDx = -280, kHpDy = -560;
constexpr double kHoleDx = -290, kHoleDy = 530;
constexpr double kPromptDx = 0, kPromptDy = 20;
constexpr double kYesDx = -90, kNoDx = 90, kAnswerDy = 200;

}  // namespace

void controllerturnir::create()
{
    g = 1;
    room().background = std::string(flight::kBackgrounds[random().below(flight::kBackgrounds.size())]);
    depth = -7;
    taimer = 3;
    c = 1;
    // The qualified call is needed because the member g hides the base class's g().
    core::GameEntity::g().schet = 0;
}

// Called in every frame while the astronaut is lost, so each piece is made only if it is not there
// yet.
void controllerturnir::raiseGameOver()
{
    const double vx = viewX(), vy = viewY();
    if (!exists<flight::gameover>()) make<flight::gameover>(vx, vy, -5);
    if (!exists<button_restartturnir>())
        make<button_restartturnir>(vx + button_restartturnir::kDx, vy + button_restartturnir::kDy, -6);
    if (!exists<exit_buttonturnir1>())
        make<exit_buttonturnir1>(vx + exit_buttonturnir1::kDx, vy + exit_buttonturnir1::kDy, -6);
    // The exists checks alone would bring the prompt back after it has been removed; clearing g
    // limits it to once per life.
    if (g == 1) {
        if (!exists<tablrekord>()) make<tablrekord>(vx + kPromptDx, vy + kPromptDy, -6);
        if (!exists<buttonyes>()) make<buttonyes>(vx + kYesDx, vy + kAnswerDy, -7);
        if (!exists<buttonno>()) make<buttonno>(vx + kNoDx, vy + kAnswerDy, -7);
        g = 0;
    }
    // The revive is offered only while the astronaut's vozroz is 1.
    const flight::astronavt* a = find<flight::astronavt>();
    if (a && a->vozroz == 1 && !exists<button_vozr2>())
        make<button_vozr2>(vx + button_vozr2::kDx, vy + button_vozr2::kDy, -6);
}

void controllerturnir::frame()
{
    flight::astronavt* a = find<flight::astronavt>();
    if (a && a->hp < 1) raiseGameOver();
    // Clearing c keeps later frames from setting the timer again, which would put off the first
    // tick for good. It goes back to 1 through resetCountdown, when the astronaut returns inside.
    if (exists<alarmRtur>() && c == 1) {
        c = 0;
        setTimer(0, 60);
    }
    if (exists<alarmLtur>() && c == 1) {
        c = 0;
        setTimer(0, 60);
    }
    // This holds the hit points at 0 in every frame until the countdown is reset. The loss test
    // stands earlier in this method, so the game-over set follows one frame later.
    if (taimer < 1) {
        taimer = 0;
        if (a) a->hp = 0;
    }
    // A restart asks for the next run's shield in this frame's touch phase; the run
    // being left must not take it.
    core::Profile& p = core::GameEntity::g();
    if (p.ssshit == 1 && a && !runtime().pendingScreen()) {
        a->sshit = 1;
        p.ssshit = 0;
    }
}

void controllerturnir::timer(int index)
{
    if (index != 0) return;
    // The timer is set again only while a warning stands, so a tick left over after the
    // astronaut's return changes nothing. From 3, ticks at 60, 120 and 180 frames leave 2, 1 and
    // 0.
    if (exists<alarmRtur>()) {
        taimer -= 1;
        setTimer(0, 60);
    }
    if (exists<alarmLtur>()) {
        taimer -= 1;
        setTimer(0, 60);
    }
}

void controllerturnir::draw(rt::Canvas& canvas)
{
    const double vx = viewX(), vy = viewY();
    const flight::astronavt* a = find<flight::astronavt>();
    canvas.setFont("font01");
    canvas.setHAlign(rt::HAlign::Left);
    canvas.setVAlign(rt::VAlign::Middle);
    if (a) {
        core::draw_text_ol(canvas, vx + kHpDx, vy + kHpDy, texts_.hp(a->hp), core::kYellow, core::kBlack);
        // The same distance divided by 10 that controller2turnir takes as the score, so the figure
        // on show is what a loss at this point would give.
        if (const flight::dira* hole = find<flight::dira>())
            core::draw_text_ol(canvas, vx + kHoleDx, vy + kHoleDy,
                               texts_.hole(rt::math::hypot(a->x - hole->x, a->y - hole->y) / 10), core::kYellow,
                               core::kBlack);
    }

    // The digit goes as soon as the astronaut is lost; the warning stays.
    if ((exists<alarmRtur>() || exists<alarmLtur>()) && a && a->hp > 0)
        flight::drawCountdown(canvas, vx, vy, taimer, texts_.countdown);
    if (const flight::shit* s = find<flight::shit>()) flight::drawShieldSeconds(canvas, *s, texts_.shield);

    // The text is tied to the panel's own position and goes as soon as the panel is removed.
    if (const tablrekord* panel = find<tablrekord>()) {
        canvas.setFont("font3");
        canvas.setHAlign(rt::HAlign::Center);
        canvas.setVAlign(rt::VAlign::Middle);
        core::draw_text_ol1(canvas, panel->x, panel->y, texts_.prompt(core::GameEntity::g().schetturnir), core::kWhite,
                            core::kBlack);
    }
}

void controllerturnir::fields(rt::FieldVisitor& v)
{
    v.field("g", g);
    v.field("taimer", taimer);
    v.field("c", c);
}

}  // namespace tournament
