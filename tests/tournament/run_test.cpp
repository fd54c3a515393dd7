// The tournament run: when hazards, side hazards and pickups come, the score taken at
// the moment of each loss, the prompt once a life, the revive, the restart's and the
// play button's free shield, the exits and what they save, and the run's HUD.
#include "tournament/tournament_sim.hpp"

#include "core/outlined_text.hpp"
#include "flight/dira.hpp"
#include "flight/gameover.hpp"
#include "flight/shit.hpp"
#include "flight/vragi.hpp"
#include "tournament/alarmtur.hpp"
#include "tournament/bonnus.hpp"
#include "tournament/buttons.hpp"
#include "tournament/controller2turnir.hpp"
#include "tournament/controllerturnir.hpp"
#include "tournament/prompt.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using tourtest::Sim;
using namespace tournament;

namespace {

std::size_t hazards(Sim& s, int number)
{
    std::size_t n = 0;
    s.room().each<flight::vragi>([&](flight::vragi& h) { n += h.number == number || number == 0; });
    return n;
}

std::size_t pickups(Sim& s)
{
    std::size_t n = 0;
    for (const auto& e : s.room().entities())
        if (!e->removed() && e->number >= 126 && e->number <= 129) ++n;
    return n;
}

TEST(TournamentRun, HazardsFromFrame60SideHazardsFrom1000Every600PickupsFrom800)
{
    Sim s;
    s.hero().hp = 1e6;
    s.stepHeld(59);
    EXPECT_EQ(hazards(s, 0), 0u);
    s.stepHeld(1);
    ASSERT_EQ(hazards(s, 0), 1u);
    s.room().each<flight::vragi>([&](flight::vragi& h) {
        // From the spawn point 1300 above the astronaut, up to 300 to either side (it
        // has made its first move already).
        EXPECT_NEAR(h.y, 600 - 1300, 10);
        EXPECT_LE(std::abs(h.x - 300), 310);
        static const std::set<int> pool = {109, 111, 112, 113, 114, 115, 116, 117, 118,
                                           121, 122, 123, 124, 125, 130, 131, 132};
        EXPECT_TRUE(pool.count(h.number)) << h.number;
    });
    s.stepHeld(799 - 60);
    EXPECT_EQ(pickups(s), 0u);
    s.stepHeld(1);
    EXPECT_EQ(pickups(s), 1u);
    s.stepHeld(999 - 800);
    EXPECT_EQ(hazards(s, 136), 0u);
    s.stepHeld(1);
    EXPECT_EQ(hazards(s, 136), 1u);
    s.stepHeld(599);
    EXPECT_EQ(hazards(s, 136), 1u);
    s.stepHeld(1);
    EXPECT_EQ(hazards(s, 136), 2u);
    // Between 700 and 1000 frames after the first, the next pickup.
    EXPECT_GE(pickups(s), 1u);
}

TEST(TournamentRun, TheScoreIsTheDistanceAtTheLossOncePerLifeAndThePromptComesOnce)
{
    Sim s;
    s.stepHeld(2);
    s.hero().y = 595;  // 805 above the black hole
    s.hero().hp = 0;
    s.step();
    EXPECT_DOUBLE_EQ(s.g().schetturnir, 80.5);
    EXPECT_EQ(s.find<controller2turnir>()->v, 0);
    ASSERT_TRUE(s.find<tablrekord>());
    EXPECT_EQ(s.find<controllerturnir>()->g, 0);
    EXPECT_TRUE(s.drawsText("ваш счет 80.50. Отправить на сервер?"));
    EXPECT_TRUE(s.drawsText("счет: 80.50"));
    // The lost astronaut drifts on; the score stays the one of the moment of loss.
    s.hero().y = 100;
    s.step(5);
    EXPECT_DOUBLE_EQ(s.g().schetturnir, 80.5);
    // Declined: the prompt closes 10 frames after the release and does not come back.
    s.tap(390, 800);
    s.step(9);
    EXPECT_TRUE(s.find<tablrekord>());
    s.step(1);
    EXPECT_FALSE(s.find<tablrekord>());
    EXPECT_FALSE(s.find<buttonyes>());
    EXPECT_FALSE(s.find<buttonno>());
    s.step(30);
    EXPECT_FALSE(s.find<tablrekord>());
    EXPECT_TRUE(s.find<flight::gameover>());
}

TEST(TournamentRun, AReviveBringsBackTheScoreAndThePromptForTheNextLife)
{
    Sim s;
    s.stepHeld(2);
    s.hero().hp = 0;
    s.stepHeld(2);
    EXPECT_DOUBLE_EQ(s.g().schetturnir, 80);
    ASSERT_TRUE(s.find<button_vozr2>());
    EXPECT_EQ(s.find<button_vozr2>()->y, 600 + 350);
    s.g().bon = 2;
    s.tap(300, 950);
    EXPECT_EQ(s.hero().hp, 1);
    EXPECT_EQ(s.hero().vozroz, 0);
    EXPECT_EQ(s.g().bon, 0);
    for (bool gone : {!s.find<flight::gameover>(), !s.find<exit_buttonturnir>(), !s.find<exit_buttonturnir1>(),
                      !s.find<tablrekord>(), !s.find<buttonyes>(), !s.find<buttonno>(), !s.find<button_restartturnir>(),
                      !s.find<button_vozr2>()})
        EXPECT_TRUE(gone);
    EXPECT_EQ(s.find<controllerturnir>()->g, 1);
    EXPECT_EQ(s.find<controller2turnir>()->v, 1);
    // The next loss, nearer the hole, replaces the score and asks again, with no revive.
    s.stepHeld(3);
    s.hero().y = 1000;
    s.hero().hp = 0;
    s.step(2);
    EXPECT_DOUBLE_EQ(s.g().schetturnir, 40);
    EXPECT_TRUE(s.find<tablrekord>());
    EXPECT_FALSE(s.find<button_vozr2>());
    // A revived run can be left only after its next loss: the in-run exit is gone.
    EXPECT_FALSE(s.find<exit_buttonturnir>());
    EXPECT_TRUE(s.find<exit_buttonturnir1>());
}

TEST(TournamentRun, TheBlackHoleLosesTheRunWithNoReviveAndASmallScore)
{
    Sim s;
    s.stepHeld(2);
    s.hero().a = 1;
    s.hero().rasst = 0;
    s.hero().y = 1390;
    s.step(3);
    EXPECT_EQ(s.hero().hp, 0);
    EXPECT_EQ(s.hero().vozroz, 0);
    EXPECT_LT(s.g().schetturnir, 5);
    EXPECT_TRUE(s.find<tablrekord>());
    EXPECT_FALSE(s.find<button_vozr2>());
}

TEST(TournamentRun, TheSideCountdownLosesTheRunAndItsDigitHidesAtTheLoss)
{
    Sim s;
    s.stepHeld(2);
    auto out = [&](int n) {
        for (int i = 0; i < n; ++i) {
            s.hold();
            s.hero().x = 1200;
            s.step();
        }
    };
    out(1);
    EXPECT_TRUE(s.find<alarmRtur>());
    const auto digit = [&](const char* text) {
        for (const auto& c : s.draws())
            if (const auto* t = std::get_if<rt::TextCall>(&c); t && t->font == "font0" && t->text == text) return true;
        return false;
    };
    EXPECT_TRUE(digit("3"));
    out(179);
    EXPECT_GT(s.hero().hp, 0);
    out(2);
    EXPECT_EQ(s.hero().hp, 0);
    EXPECT_TRUE(s.find<alarmRtur>());
    EXPECT_FALSE(digit("0"));
    // A revive with the countdown run out starts it afresh: the astronaut lives on.
    s.hold();
    s.hero().x = 1200;
    s.tap(300, 950);
    EXPECT_EQ(s.hero().hp, 1);
    out(5);
    EXPECT_EQ(s.hero().hp, 1);
    EXPECT_EQ(s.find<controllerturnir>()->taimer, 3);
    // Back inside, the warning goes and the countdown is idle.
    s.stepHeld(2);
    EXPECT_FALSE(s.find<alarmRtur>());
    EXPECT_EQ(s.find<controllerturnir>()->c, 1);
}

TEST(TournamentRun, TheRestartStartsUnderTheFreeShieldAndThePlayButtonWithout)
{
    Sim s;
    s.stepHeld(2);
    s.hero().hp = 0;
    s.stepHeld(2);
    const double attempts = s.g().popitka;
    s.tap(390, 1100);  // the restart, at (+90, +500)
    EXPECT_EQ(s.room().name(), "roomturnir");
    EXPECT_EQ(s.g().popitka, attempts + 1);
    EXPECT_EQ(s.hero().hp, 5);
    EXPECT_EQ(s.g().ssshit, 1);
    s.step();
    EXPECT_EQ(s.hero().sshit, 1);
    EXPECT_EQ(s.g().ssshit, 0);
    s.step();
    EXPECT_TRUE(s.find<flight::shit>());

    // A run lost, left through the game-over exit and started again from the tournament
    // menu has no shield: only the galaxy menu's entry and the restarts give one.
    Sim menu;
    menu.stepHeld(2);
    menu.hero().hp = 0;
    menu.stepHeld(2);
    menu.tap(210, 1100);  // the after-loss exit, at (-90, +500)
    ASSERT_EQ(menu.room().name(), "roomturmenu");
    menu.step(45);  // the loading cover
    menu.tap(300, 985);
    EXPECT_EQ(menu.room().name(), "roomturnir");
    EXPECT_EQ(menu.g().turnir, 1);
    menu.step(2);
    EXPECT_EQ(menu.hero().sshit, 0);
    EXPECT_FALSE(menu.find<flight::shit>());
}

TEST(TournamentRun, AJetPressLiftedOverTheRestartKeepsTheRunAndItsPrompt)
{
    Sim s;
    s.stepHeld(2);
    const double attempts = s.g().popitka;
    // The finger goes down to jet in the frame of the loss and lifts where the restart
    // has come up since.
    s.pointer = {true, 400, 1090};
    s.hold();
    s.hero().hp = 0;
    s.step();
    s.stepHeld(2);
    ASSERT_NE(s.find<tournament::button_restartturnir>(), nullptr);
    s.pointer.down = false;
    s.stepHeld(2);
    EXPECT_EQ(s.g().popitka, attempts);
    EXPECT_NE(s.find<tournament::tablrekord>(), nullptr);
    // Its own press and release still restart.
    s.tap(390, 1100);
    EXPECT_EQ(s.g().popitka, attempts + 1);
}

TEST(TournamentRun, TheInRunExitStandsWhollyInsideTheViewsCorner)
{
    Sim s;
    s.stepHeld(2);
    const auto* exit = s.find<tournament::exit_buttonturnir>();
    ASSERT_NE(exit, nullptr);
    const rt::Look* look = s.runtime().services().looks->find(exit->look());
    ASSERT_NE(look, nullptr);
    const double left = exit->x - look->origin.x * exit->xscale - (s.room().viewX - 300);
    const double top = exit->y - look->origin.y * exit->yscale - (s.room().viewY - 600);
    const double right = left + look->width * exit->xscale, bottom = top + look->height * exit->yscale;
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(right, 600);
    EXPECT_LE(bottom, 1200);
    // In the top right corner, above the run.
    EXPECT_GT(left, 450);
    EXPECT_LT(bottom, 150);
}

TEST(TournamentRun, TheInRunExitSavesTheProgressTheAfterLossExitNothing)
{
    {
        Sim s(tourtest::Sets{{"kolvokriptonit", "1234"}});
        s.stepHeld(2);
        s.tap(550, 50);
        EXPECT_EQ(s.room().name(), "roomturmenu");
        const std::string stars = testsupport::readFile(s.dir() / "stars");
        EXPECT_NE(stars.find("kript=1234"), std::string::npos) << stars;
    }
    {
        Sim s(tourtest::Sets{{"kolvokriptonit", "1234"}});
        s.stepHeld(2);
        s.hero().hp = 0;
        s.stepHeld(2);
        s.tap(210, 1100);
        EXPECT_EQ(s.room().name(), "roomturmenu");
        EXPECT_FALSE(std::filesystem::exists(s.dir() / "stars"));
    }
}

TEST(TournamentRun, HitPointsStandInTheTopLeftCornerAndTheDistanceBelow)
{
    Sim s;
    s.stepHeld(2);
    s.hero().hp = 1234567;
    s.stepHeld(1);
    bool hp = false, hole = false;
    for (const auto& c : s.draws()) {
        const auto* t = std::get_if<rt::TextCall>(&c);
        if (!t || t->colour != 65535) continue;
        if (t->text == "1234567" && t->x == 20 && t->y == 40) hp = t->halign == rt::HAlign::Left;
        if (t->text == "80" && t->x == 10 && t->y == 1130) hole = true;
    }
    EXPECT_TRUE(hp);
    EXPECT_TRUE(hole);
    // No bonus buttons and no ship in the tournament.
    EXPECT_EQ(s.room().first("bon1"), nullptr);
    EXPECT_EQ(s.room().first("korabl"), nullptr);
}

TEST(TournamentRun, ItsNumbersFollowTheirValuesFromOneFrameToTheNext)
{
    // The run keeps its texts from frame to frame: each must change with its value at once,
    // and come back when the value does.
    Sim s;
    s.stepHeld(2);
    const auto shown = [&](const std::string& text) {
        for (const auto& c : s.draws()) {
            const auto* t = std::get_if<rt::TextCall>(&c);
            if (t && t->colour != 0 && t->text == text) return true;
        }
        return false;
    };
    // The distance to the black hole as it stands after the frame's motion.
    const auto hole = [&] {
        const auto* d = s.find<flight::dira>();
        return core::numberText(std::hypot(s.hero().x - d->x, s.hero().y - d->y) / 10);
    };
    std::vector<std::string> holes;
    for (const auto& [hp, y] : std::vector<std::pair<double, double>>{{4, 700}, {3, 695}, {3, 695}, {4, 700}}) {
        s.hold();
        s.hero().hp = hp;
        s.hero().y = y;
        s.step();
        EXPECT_TRUE(shown(core::numberText(hp))) << hp;
        holes.push_back(hole());
        EXPECT_TRUE(shown(holes.back())) << holes.back();
    }
    EXPECT_NE(holes[0], holes[1]);
    s.hero().hp = 0;
    s.step();
    ASSERT_TRUE(s.find<tablrekord>());
    for (const double score : {12.0, 12.25, 12.0}) {
        s.g().schetturnir = score;
        s.step();
        EXPECT_TRUE(shown("ваш счет " + core::numberText(score) + ". Отправить на сервер?")) << score;
    }
}

}  // namespace

namespace {

TEST(TournamentRun, TheBackKeyLeavesTheRunAndTheTournamentMenu)
{
    const auto dir = testsupport::freshDir();
    const auto run = testsupport::play({"--start", "roomturnir", "--save-dir", dir.string(), "--score-server",
                                        "http://127.0.0.1:1/", "--set", "obuchenie=1", "--set", "turnir=1"},
                                       "wait 2\nkey back\nwait 1\ndump\nkey back\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps().size(), 2u);
    EXPECT_EQ(run.dumps()[0]["room"], "roomturmenu");
    EXPECT_TRUE(std::filesystem::exists(dir / "stars"));  // the in-run exit's progress save
    EXPECT_EQ(run.dumps()[1]["room"], "menu");
}

}  // namespace
