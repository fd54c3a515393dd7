// The game-over overlay of a campaign level: which buttons it offers, the revive after
// a rewarded video, and what the restart and the exit write to the save files.
#include "flight/room0_run.hpp"
#include "platform/storage/ini_store.hpp"

using namespace flighttest;
using testsupport::entityOf;
using testsupport::freshDir;
using testsupport::readFile;

namespace {

// No hazards at level 0; the astronaut and the camera are held still at (300, 600), so
// view and room coordinates agree.
Room0 still(std::vector<std::string> sets = {})
{
    Room0 r = room0({"lvl=0", "popitka1=25"});
    r.sets.insert(r.sets.end(), sets.begin(), sets.end());
    return r;
}
const std::string kStill = std::string(kHover) + "poke astronavt y 600\npoke objCamera yTo 600\n";
// Dies in frame 1; the overlay stands from frame 2.
const std::string kDie = kStill + "poke astronavt hp 0\nwait 2\n";

constexpr const char* kRevive = "tap 300 900\n";

rt::IniStore::Sections sectionsOf(const std::filesystem::path& file) { return rt::IniStore::parse(readFile(file)); }

TEST(GameOver, OverlayOffersItsButtonsByTheAllowanceAndTheRevive)
{
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        std::string script;
        bool restart, revive;
    } cases[] = {
        {"a hit-point death", {}, kDie, true, true},
        {"no restarts left", {"popitka1=0"}, kDie, false, true},
        {"the black hole", {}, std::string(kHover) + "poke astronavt y 1300\nwait 2\n", true, false},
        {"after a revive", {}, kDie + kRevive + "poke astronavt hp 0\nwait 2\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = still(c.sets).play(c.script + "dump\n");
        const auto d = run.dumps().at(0);
        const auto cam = entityOf(d, "objCamera");
        const double cx = cam["x"], cy = cam["y"];
        const auto over = entityOf(d, "gameover");
        EXPECT_EQ(over["look"], "gameover_spr");
        EXPECT_EQ(over["depth"], -5);
        EXPECT_EQ(over["x"], cx);
        EXPECT_EQ(over["y"], cy);
        const auto exit = entityOf(d, "exit_button");
        EXPECT_EQ(exit["depth"], -6);
        EXPECT_EQ(exit["x"], cx - 95);
        EXPECT_EQ(exit["y"], cy + 450);
        ASSERT_EQ(countOf(d, "button_restart"), c.restart ? 1u : 0u);
        if (c.restart) {
            const auto r = entityOf(d, "button_restart");
            EXPECT_EQ(r["x"], cx + 95);
            EXPECT_EQ(r["y"], cy + 450);
            EXPECT_EQ(r["look"], "restart1_spr");
        }
        ASSERT_EQ(countOf(d, "button_vozr1"), c.revive ? 1u : 0u);
        if (c.revive) {
            const auto v = entityOf(d, "button_vozr1");
            EXPECT_EQ(v["x"], cx);
            EXPECT_EQ(v["y"], cy + 300);
            EXPECT_EQ(v["look"], "vozr1_spr");
        }
    }
}

TEST(Revive, BringsTheAstronautBackAndTheSamePressIsATap)
{
    const auto dir = freshDir();
    Room0 r = still();
    r.saveDir = dir.string();
    const auto run = r.play(kDie + "set bon 2\nset zamedl 10\ndump\n" + kRevive + "dump\nsounds\nwait 60\ndump\n");
    const auto d = run.dumps();
    const auto before = entityOf(d[0], "astronavt");
    EXPECT_EQ(before["fields"]["hp"], 0);
    const auto a = entityOf(d[1], "astronavt");
    EXPECT_EQ(a["fields"]["hp"], 1);
    EXPECT_EQ(a["fields"]["sshit"], 1);
    EXPECT_EQ(a["fields"]["vozroz"], 0);
    EXPECT_EQ(a["look"], "astronavt_spr");
    EXPECT_EQ(a["alpha"], 1);
    EXPECT_EQ(a["timers"][2], 60);
    // The press below the astronaut jets it straight up, with its flash and sound.
    EXPECT_EQ(a["fields"]["klick"], 1);
    EXPECT_EQ(a["fields"]["a"], 1);
    EXPECT_EQ(a["x"], 300);
    EXPECT_EQ(a["y"], 591);
    EXPECT_EQ(countOf(d[1], "vspishka"), 1u);
    bool jetSound = false;
    const auto sounds = run.sounds().at(0);
    for (const auto& s : sounds["sounds"]) jetSound |= s["name"] == "pshsh";
    EXPECT_TRUE(jetSound);
    // The overlay is gone; the shield and the bonus buttons are back; no bonus stands.
    for (const char* k : {"gameover", "exit_button", "button_restart", "button_vozr1"}) EXPECT_EQ(countOf(d[1], k), 0u) << k;
    EXPECT_EQ(countOf(d[1], "shit"), 1u);
    for (const char* k : {"bon1", "bon2", "bon3"}) EXPECT_EQ(countOf(d[1], k), 1u) << k;
    // Made again in the frame of the revive, they show at once that the shield blocks them.
    for (const char* look : {"bon1minchbspr", "bon2minchbspr", "bon3minchbspr"}) {
        const std::string kind = std::string("bon") + look[3];
        EXPECT_EQ(entityOf(d[1], kind)["look"], look) << kind;
    }
    EXPECT_EQ(d[1]["globals"]["bon"], 0);
    EXPECT_EQ(d[1]["globals"]["zamedl"], 1);
    // The seconds count again after 60 frames.
    EXPECT_EQ(fieldsOf(d[2], "astronavt")["sek"], fieldsOf(d[1], "astronavt")["sek"].get<double>() + 1);
    // Nothing is saved by a revive.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(Revive, AfterTheCountdownRanOutRestartsTheCountdown)
{
    // Out at frame 1, dead at 181, overlay at 182, revived at 190 while still outside.
    const auto run = still().play(std::string(kHover) + "poke astronavt x 1200\nwait 189\ndump\n" + "tap 300 900\n" +
                                  "dump\nwait 1\ndump\n" + kHover + "wait 59\ndump\nwait 119\ndump\nwait 1\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(fieldsOf(d[0], "astronavt")["hp"], 0);
    EXPECT_EQ(countOf(d[0], "button_vozr1"), 1u);
    // The frame of the revive: alive, and a fresh countdown started at 3.
    EXPECT_EQ(fieldsOf(d[1], "astronavt")["hp"], 1);
    EXPECT_EQ(fieldsOf(d[1], "controller")["taimer"], 3);
    EXPECT_EQ(fieldsOf(d[1], "controller")["c"], 0);
    EXPECT_EQ(fieldsOf(d[2], "astronavt")["hp"], 1);
    EXPECT_EQ(fieldsOf(d[3], "controller")["taimer"], 2);
    // Still outside (held there again once the revive's jet is cut short): the fresh
    // countdown runs out 180 frames after the revive.
    EXPECT_EQ(fieldsOf(d[4], "astronavt")["hp"], 1);
    EXPECT_EQ(fieldsOf(d[5], "astronavt")["hp"], 0);
}

TEST(Revive, UnavailableVideoShowsTheUnavailableLookAndGivesNothing)
{
    Room0 r = still();
    r.extra = {"--ads", "unavailable"};
    const auto run = r.play(kDie + "dump\n" + kRevive + "dump\n");
    const auto d = run.dumps();
    EXPECT_EQ(entityOf(d[0], "button_vozr1")["look"], "vozr3_spr");
    EXPECT_EQ(fieldsOf(d[1], "astronavt")["hp"], 0);
    EXPECT_EQ(fieldsOf(d[1], "astronavt")["klick"], 0);
    for (const char* k : {"gameover", "exit_button", "button_restart", "button_vozr1"}) EXPECT_EQ(countOf(d[1], k), 1u) << k;
}

TEST(Restart, AnyReleaseOverItCountsTheAttemptSavesTheCountersAndReplaysTheLevel)
{
    const auto dir = freshDir();
    Room0 r = still({"popitka=3", "kolvokriptonit=1234", "stepen1=4"});
    r.saveDir = dir.string();
    // The press began in flight, before the death, and is released over the button.
    const auto run = r.play(kStill + "press 300 500\nwait 1\npoke astronavt hp 0\nwait 2\nset schet 7\n"
                                     "move 395 1050\nwait 1\nrelease 395 1050\nwait 1\ndump\nwait 1\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(d[0]["room"], "room0");
    EXPECT_EQ(d[0]["globals"]["popitka"], 4);
    EXPECT_EQ(d[0]["globals"]["kolvokriptonit"], 1241);
    // A fresh run of the same level: a new astronaut, and the free shield in its first frame.
    EXPECT_EQ(d[0]["globals"]["lvl"], 0);
    EXPECT_EQ(fieldsOf(d[0], "astronavt")["hp"], 5);
    EXPECT_EQ(fieldsOf(d[0], "astronavt")["klick"], 0);
    EXPECT_EQ(d[0]["globals"]["ssshit"], 1);
    EXPECT_EQ(d[1]["globals"]["ssshit"], 0);
    EXPECT_EQ(fieldsOf(d[1], "astronavt")["sshit"], 1);

    EXPECT_EQ(sectionsOf(dir / "sav.sav"), (rt::IniStore::Sections{{"sav.sav", {{"sav.sav", "4"}}}}));
    EXPECT_EQ(sectionsOf(dir / "sar.sar"), (rt::IniStore::Sections{{"sar.sar", {{"sar.sar", "25"}}}}));
    // The kryptonite save alone: no ratings, no bonus counts.
    EXPECT_EQ(sectionsOf(dir / "stars"), (rt::IniStore::Sections{{"kriptonit", {{"kript", "1241"}}}}));
}

TEST(Exit, SavesTheProgressAndGoesToTheMenuOnlyForAPressThatBeganOnIt)
{
    struct Case {
        const char* name;
        std::string gesture;
        bool leaves;
    } cases[] = {
        {"press and release on it", "press 205 1050\nwait 1\nrelease 205 1050\nwait 1\n", true},
        {"press elsewhere", "press 300 800\nwait 1\nmove 205 1050\nwait 1\nrelease 205 1050\nwait 1\n", false},
        {"left and came back", "press 205 1050\nwait 1\nmove 300 800\nwait 1\nmove 205 1050\nwait 1\n"
                               "release 205 1050\nwait 1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = freshDir();
        Room0 r = still({"stepen2=3", "kolvokriptonit=900"});
        r.saveDir = dir.string();
        // An explosion spent before the death counts in the saved progress.
        const auto run =
            r.play(kStill + "dump\ntap 370 1105\nwait 1\npoke astronavt hp 0\nwait 2\n" + c.gesture + "dump\n");
        const auto d = run.dumps().at(1);
        EXPECT_EQ(d["room"], c.leaves ? "menu" : "room0");
        // The exit counts no attempt.
        EXPECT_EQ(d["globals"]["popitka"], run.dumps().at(0)["globals"]["popitka"]);
        if (!c.leaves) {
            EXPECT_FALSE(std::filesystem::exists(dir / "stars"));
            EXPECT_EQ(fieldsOf(d, "exit_button")["nazatie"], 0);
            continue;
        }
        const auto stars = sectionsOf(dir / "stars");
        ASSERT_EQ(stars.size(), 3u);
        EXPECT_EQ(stars.at("star1").size(), 16u);
        EXPECT_EQ(stars.at("star1").at("star2"), "3");
        EXPECT_EQ(stars.at("star1").at("star16"), "0");
        EXPECT_EQ(stars.at("kriptonit").at("kript"), "900");
        EXPECT_EQ(stars.at("bonus1"), (std::map<std::string, std::string>{{"bonus1", "3"}, {"bonus2", "3"}, {"bonus3", "5"}}));
        EXPECT_FALSE(std::filesystem::exists(dir / "sav.sav"));
    }
}

TEST(GameOver, ButtonsShowTheirPressedLooks)
{
    const auto run = still().play(kDie + "press 395 1050\nwait 1\ndump\nmove 300 800\nwait 1\ndump\n"
                                         "release 300 800\nwait 1\npress 205 1050\nwait 1\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(entityOf(d[0], "button_restart")["look"], "restart2_spr");
    EXPECT_EQ(entityOf(d[1], "button_restart")["look"], "restart1_spr");
    const auto exit = entityOf(d[2], "exit_button");
    EXPECT_EQ(exit["look"], "sprbuttonmenu1");
    EXPECT_EQ(exit["fields"]["nazatie"], 1);
}

}  // namespace
