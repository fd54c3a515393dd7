// The bonus buttons of a campaign level, the bonus state they drive, and the shield.
#include "flight/room0_run.hpp"

#include <cmath>

using namespace flighttest;
using testsupport::entitiesOf;
using testsupport::entityOf;

namespace {

double num(const json& j) { return j.get<double>(); }

// Presses in view coordinates on the three buttons (their centres at frame 1 and while
// the astronaut hovers under a camera that stands still).
constexpr const char* kPressShield = "tap 220 1105\n";
constexpr const char* kPressExplosion = "tap 370 1105\n";
constexpr const char* kPressSlowDown = "tap 520 1105\n";

// Level 0 has no hazards; the astronaut and the camera are held still at the start.
Room0 still(std::vector<std::string> sets = {})
{
    Room0 r = room0({"lvl=0"});
    r.sets.insert(r.sets.end(), sets.begin(), sets.end());
    return r;
}
// The astronaut's height and the camera's target both equal the camera's start height of 600, so
// there is no gap to ease across and the view coordinates of the buttons stay valid.
const std::string kStill = std::string(kHover) +
                           "poke astronavt y 600\npoke objCamera yTo 600\n";

// Joins the hits of every sounds print of the run in order, so the gaps between neighbours can be
// measured across prints.
std::vector<std::uint64_t> hitFrames(const testsupport::Run& run)
{
    std::vector<std::uint64_t> out;
    for (const auto& line : run.sounds())
        for (const auto& s : line["sounds"])
            if (s["name"] == "hit1" || s["name"] == "hit2") out.push_back(s["frame"].get<std::uint64_t>());
    return out;
}

// The three dumps follow the start: the buttons stand before any frame has run, frame 1 raises
// sshit and uses up the global ssshit, and the dump of frame 2 shows the shield with its life
// still at 500.
TEST(FreeShield, IsGivenInTheFirstFrameAndTheButtonsStandFromTheStart)
{
    const auto run = room0({"ssshit=1"}).play("dump\nwait 1\ndump\nwait 1\ndump\ndraws\n");
    const auto d = run.dumps();
    const std::tuple<const char*, double> buttons[] = {{"bon1", 220}, {"bon2", 370}, {"bon3", 520}};
    for (const auto& [kind, x] : buttons) {
        const auto b = entityOf(d[0], kind);
        EXPECT_EQ(b["depth"], -4);
        EXPECT_EQ(b["x"], x);
        EXPECT_EQ(b["y"], 1105);
    }
    EXPECT_EQ(fieldsOf(d[1], "astronavt")["sshit"], 1);
    EXPECT_EQ(d[1]["globals"]["ssshit"], 0);
    const auto s = entityOf(d[2], "shit");
    EXPECT_EQ(s["fields"]["hpp"], 500);
    EXPECT_EQ(s["look"], "shit_spr");
    // While the shield is up every button shows its disabled look.
    EXPECT_EQ(entityOf(d[2], "bon1")["look"], "bon1minchbspr");
    EXPECT_EQ(entityOf(d[2], "bon2")["look"], "bon2minchbspr");
    EXPECT_EQ(entityOf(d[2], "bon3")["look"], "bon3minchbspr");
}

// A count of 0 disables just its own button, while a standing bonus state disables all three. In
// the last row both reasons apply to the first button, yet it keeps its enabled look, since the
// tutorial is not done.
TEST(BonusButtons, LookEnabledOnlyWithACountNoBonusAndNoShield)
{
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        std::string script;
        const char *l1, *l2, *l3;
    } cases[] = {
        {"all usable", {}, "", "bon1minspr", "bon2minspr", "bon3minspr"},
        {"no shields left", {"bonus1=0"}, "", "bon1minchbspr", "bon2minspr", "bon3minspr"},
        {"a bonus state stands", {}, "set bon 2.5\n", "bon1minchbspr", "bon2minchbspr", "bon3minchbspr"},
        // Before the tutorial is done the looks are left as they are.
        {"tutorial not done", {"obuchenie=0", "bonus1=0"}, "set bon 3\n", "bon1minspr", "bon2minspr", "bon3minspr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = still(c.sets).play(c.script + "wait 1\ndump\n");
        const auto d = run.dumps().at(0);
        EXPECT_EQ(entityOf(d, "bon1")["look"], c.l1);
        EXPECT_EQ(entityOf(d, "bon2")["look"], c.l2);
        EXPECT_EQ(entityOf(d, "bon3")["look"], c.l3);
    }
}

// Each script presses all three buttons between two dumps. A refused press must change no count
// and no state, and must make neither a shield nor a sound. With counts left, the state alone is
// enough to refuse.
TEST(BonusButtons, PressesAreRefusedWithoutACountOrWhileABonusStateStands)
{
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        std::string before;
    } cases[] = {
        {"counts at 0", {"bonus1=0", "bonus2=0", "bonus3=0"}, ""},
        {"shield running", {}, "set bon 1.5\n"},
        {"explosion over", {}, "set bon 2.5\n"},
        {"slow-down", {}, "set bon 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = still(c.sets).play(kStill + c.before + "dump\n" + kPressShield + "wait 1\n" +
                                            kPressExplosion + "wait 1\n" + kPressSlowDown + "wait 1\ndump\nsounds\n");
        const auto g0 = run.dumps().at(0)["globals"];
        const auto g1 = run.dumps().at(1)["globals"];
        for (const char* k : {"bonus1", "bonus2", "bonus3", "bon", "zamedl"}) EXPECT_EQ(g1[k], g0[k]) << k;
        EXPECT_EQ(countOf(run.dumps().at(1), "shit"), 0u);
        EXPECT_TRUE(hitFrames(run).empty());
    }
}

TEST(ShieldBonus, StartsOnThePressRunsFiveHundredFramesAndBlocksForSevenHundred)
{
    // The press in frame 1; the shield ends in frame 501, the state in frame 701.
    const auto run = still().play(kStill + kPressShield + "dump\nwait 4\ndump\nwait 1\ndump\nwait 494\ndump\n"
                                  "wait 1\ndump\nwait 197\n" + kPressExplosion + "dump\nwait 1\n" + kPressExplosion + "dump\n");
    const auto d = run.dumps();
    EXPECT_EQ(d[0]["globals"]["bonus1"], 2);
    EXPECT_EQ(d[0]["globals"]["bon"], 1);
    // Press handlers run before the frame handlers: the shield is up in the same frame.
    EXPECT_EQ(fieldsOf(d[0], "astronavt")["sshit"], 1);
    EXPECT_EQ(countOf(d[0], "shit"), 1u);
    EXPECT_EQ(d[1]["globals"]["bon"], 1);
    // State 1 stands through frame 5 and turns into 1.5 in frame 6. Both refuse presses, but 1.5
    // no longer raises a shield.
    EXPECT_EQ(d[2]["globals"]["bon"], 1.5);
    // The life is 500 in the frame of the press and loses one a frame, which leaves 1 in frame
    // 500. Frame 501 removes the shield and clears sshit.
    EXPECT_EQ(fieldsOf(d[3], "shit")["hpp"], 1);
    EXPECT_EQ(countOf(d[4], "shit"), 0u);
    EXPECT_EQ(fieldsOf(d[4], "astronavt")["sshit"], 0);
    // The shield has gone but the state stays, so for the next 200 frames the player has neither a
    // shield nor a usable button.
    EXPECT_EQ(d[4]["globals"]["bon"], 1.5);
    // Frame 699 still refuses; in frame 701 the state is idle before the press.
    EXPECT_EQ(d[5]["globals"]["bonus2"], 4);
    EXPECT_EQ(d[5]["globals"]["bon"], 1.5);
    EXPECT_EQ(d[6]["globals"]["bonus2"], 3);
    EXPECT_EQ(d[6]["globals"]["bon"], 2);
}

// The press still costs a shield and sets the state, but the running shield keeps its own life. It
// shows 500 in frame 2 and the last dump is frame 21, so 19 are gone. A renewed one would have
// lost about 10.
TEST(ShieldBonus, PressUnderTheFreeShieldSpendsOneWithoutRenewingIt)
{
    const auto run = still({"ssshit=1"}).play(kStill + "wait 10\n" + kPressShield + "dump\nwait 10\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(d[0]["globals"]["bonus1"], 2);
    EXPECT_EQ(d[0]["globals"]["bon"], 1);
    EXPECT_EQ(countOf(d[1], "shit"), 1u);
    EXPECT_EQ(fieldsOf(d[1], "shit")["hpp"], 500 - 19);
}

// The press is frame 1. State 2 holds through frame 300, 2.5 from 301 to 400, and the buttons are
// free again in 401.
TEST(ExplosionBonus, BangsAtRandomThroughThreeHundredFramesAndBlocksForFourHundred)
{
    const auto run = still().play(kStill + "sounds\n" + kPressExplosion + "dump\nwait 299\ndump\nwait 1\ndump\n"
                                  "wait 99\ndump\nwait 1\ndump\nsounds\n");
    const auto d = run.dumps();
    EXPECT_EQ(d[0]["globals"]["bonus2"], 3);
    EXPECT_EQ(d[0]["globals"]["bon"], 2);
    // Timer 2 of the button holds the wait until the next bang, one of five lengths from 10 to 30
    // frames.
    const int t = entityOf(d[0], "bon2")["timers"][2];
    EXPECT_TRUE(t == 10 || t == 15 || t == 20 || t == 25 || t == 30) << t;
    EXPECT_EQ(d[1]["globals"]["bon"], 2);
    EXPECT_EQ(d[2]["globals"]["bon"], 2.5);
    EXPECT_EQ(d[3]["globals"]["bon"], 2.5);
    EXPECT_EQ(d[4]["globals"]["bon"], 0);

    const auto frames = hitFrames(run);
    // Even if each gap were the longest, bangs at 1, 31, 61 and so on up to 301 would make 11.
    ASSERT_GE(frames.size(), 11u);
    EXPECT_EQ(frames.front(), 1u);  // on the press itself
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto gap = frames[i] - frames[i - 1];
        EXPECT_TRUE(gap == 10 || gap == 15 || gap == 20 || gap == 25 || gap == 30) << gap;
    }
    // One last bang at the first firing after the state ended, then silence.
    EXPECT_GE(frames.back(), 301u);
    // The bang before the last comes no later than frame 300, and the longest gap is 30.
    EXPECT_LE(frames.back(), 330u);
    EXPECT_LE(frames[frames.size() - 2], 300u);
}

// The setting mutes the bangs, while the state runs on as usual.
TEST(ExplosionBonus, IsSilentWithSoundEffectsOff)
{
    const auto run = still({"zvuk=0"}).play(kStill + kPressExplosion + "wait 100\ndump\nsounds\n");
    EXPECT_EQ(run.dumps().at(0)["globals"]["bon"], 2);
    EXPECT_TRUE(hitFrames(run).empty());
}

// zamedl is 10 from the press through frame 800 and back at 1 in frame 801. The state lasts
// through frame 1000, so for the last 200 frames the game runs at normal speed with the buttons
// still refusing.
TEST(SlowDownBonus, SlowsForEightHundredFramesAndBlocksForAThousand)
{
    const auto run = still().play(kStill + kPressSlowDown + "dump\nwait 799\ndump\nwait 1\ndump\n"
                                  "wait 199\ndump\nwait 1\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(d[0]["globals"]["bonus3"], 4);
    EXPECT_EQ(d[0]["globals"]["bon"], 3);
    EXPECT_EQ(d[0]["globals"]["zamedl"], 10);
    EXPECT_EQ(d[1]["globals"]["zamedl"], 10);
    EXPECT_EQ(d[2]["globals"]["zamedl"], 1);
    EXPECT_EQ(d[2]["globals"]["bon"], 3);
    EXPECT_EQ(d[3]["globals"]["bon"], 3);
    EXPECT_EQ(d[4]["globals"]["bon"], 0);
}

// Eight frames pass before the first dump. The shield shows 500 in frame 2 and loses one a frame,
// so frame 8 shows 494. Death sets its life to 0 but leaves it in place for that frame; the next
// one removes it and clears sshit.
TEST(Shield, FollowsTheAstronautAndEndsTheFrameAfterItsDeath)
{
    const auto run = room0({"ssshit=1"}).play("wait 2\ntap 100 900\nwait 5\ndump\npoke astronavt hp 0\nwait 1\ndump\n"
                                              "wait 1\ndump\n");
    const auto d = run.dumps();
    const auto s = entityOf(d[0], "shit");
    const auto a = entityOf(d[0], "astronavt");
    EXPECT_EQ(s["x"], a["x"]);
    EXPECT_EQ(s["y"], a["y"]);
    EXPECT_EQ(s["fields"]["hpp"], 500 - 6);
    EXPECT_EQ(fieldsOf(d[1], "shit")["hpp"], 0);
    EXPECT_EQ(countOf(d[2], "shit"), 0u);
    EXPECT_EQ(fieldsOf(d[2], "astronavt")["sshit"], 0);
}

// The digit is the life after the tick, divided by 100 and rounded up: 402 becomes 401 and shows
// 5, while 401 becomes 400 and shows 4. The two colours change places from 2 down, so a poked 202
// still shows 3 in the first scheme and 201 shows 2 in the second.
TEST(ShieldDigit, CountsDownFromFiveInHundredsWithTwoColourSchemes)
{
    struct Case {
        int poked;  // the life left before the frame's own tick
        const char* digit;
        double colour, outline;
    } cases[] = {{501, "5", 255, 65535}, {402, "5", 255, 65535}, {401, "4", 255, 65535}, {201, "2", 65535, 255},
                 {202, "3", 255, 65535}, {101, "1", 65535, 255}, {2, "1", 65535, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.poked);
        const auto run = still({"ssshit=1"}).play(kStill + "wait 2\npoke shit hpp " + std::to_string(c.poked) +
                                                 "\nwait 1\ndraws\ndump\n");
        const auto s = entityOf(run.dumps().at(0), "shit");
        std::vector<json> calls;
        const auto frameDraws = run.draws().at(0);
        for (const auto& dr : frameDraws["draws"])
            if (dr["type"] == "text" && dr["font"] == "font3" && dr["text"] == c.digit &&
                std::abs(num(dr["y"]) - num(s["y"])) <= 1)
                calls.push_back(dr);
        // Four copies shifted by one pixel form the outline, and the fifth, at the centre, is the
        // digit itself. It must be drawn last, or the outline would cover it.
        ASSERT_EQ(calls.size(), 5u);
        const double x = num(s["x"]), y = num(s["y"]);
        const std::pair<double, double> offsets[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(num(calls[i]["x"]), x + offsets[i].first);
            EXPECT_EQ(num(calls[i]["y"]), y + offsets[i].second);
            EXPECT_EQ(num(calls[i]["colour"]), i < 4 ? c.outline : c.colour);
            EXPECT_EQ(calls[i]["halign"], "center");
        }
    }
}

TEST(Revive, EndsABonusCutOffByTheDeath)
{
    // An explosion and a slow-down state left standing by a death would outlive the
    // buttons whose timers end them.
    for (const char* bonus : {kPressExplosion, kPressSlowDown}) {
        // The tap at (300, 900) comes after the death and brings hp back to 1. The dump before it
        // shows the bonus state still standing although bon2 has gone.
        const auto run = still().play(kStill + bonus + "poke astronavt hp 0\nwait 2\ndump\ntap 300 900\ndump\n");
        const auto d = run.dumps();
        EXPECT_NE(d[0]["globals"]["bon"], 0);
        EXPECT_EQ(countOf(d[0], "bon2"), 0u);
        EXPECT_EQ(fieldsOf(d[1], "astronavt")["hp"], 1);
        EXPECT_EQ(d[1]["globals"]["bon"], 0);
        // After a slow-down this matters most: with the button gone, a zamedl left at 10 would
        // have no timer to bring it back to 1.
        EXPECT_EQ(d[1]["globals"]["zamedl"], 1);
    }
}

}  // namespace
