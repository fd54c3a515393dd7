// The level result screen: the stars flying into their slots, the buttons after 150
// frames, what is drawn, and what each way out changes, writes and leads to.
#include "support/scenario.hpp"

#include "platform/storage/ini_store.hpp"

#include <gtest/gtest.h>

#include <cmath>

using nlohmann::json;
using testsupport::entitiesOf;
using testsupport::entityOf;
using testsupport::freshDir;

namespace {

double num(const json& j) { return j.get<double>(); }

// One play of the result screen: the globals to set beforehand and the save directory. The default
// initializer runs once for each Result, so a test that keeps the object can read back the files
// its own play wrote, while separate Results do not share a directory.
struct Result {
    std::vector<std::string> sets;
    std::string saveDir = freshDir().string();

    // Starts directly in room1, so the values a finished level would have left behind have to come
    // from sets.
    testsupport::Run play(const std::string& script) const
    {
        return testsupport::playScreen({"--start", "room1", "--save-dir", saveDir}, sets, {}, script);
    }
};

// Builds a script with one dump at each given frame. The frames are absolute and are turned into
// relative waits: {1, 19, 20} becomes waits of 1, 18 and 1. They must be in ascending order, or a
// wait would be negative. Dump i of the run then belongs to the i-th frame of the list, which the
// tests rely on when they index d.
std::string dumpsAt(std::initializer_list<int> frames)
{
    std::string s;
    int at = 0;
    for (int f : frames) {
        s += "wait " + std::to_string(f - at) + "\ndump\n";
        at = f;
    }
    return s;
}

struct Slot {
    double x, y, depth;
};
// Resting places in the order the stars are launched, with x and y in room coordinates. Each later
// star has a depth one lower than the one before.
const Slot kSlots[] = {{120, 490, -4}, {192, 417, -5}, {292, 386, -6}, {398, 415, -7}, {475, 490, -8}};
// The controller stands at (10, -10); the stars leave from 100 px right and 220 px below
// it, which is 70 px left of and 30 px below the hit-point figure at (180, 180).
constexpr double kLaunchX = 110, kLaunchY = 210;

TEST(ResultScreen, OneStarPerHitPointLeavesEveryTwentyFramesAndSettlesInItsSlot)
{
    // 0 checks that no star is made at all, 5 fills every slot, and 1 and 3 check that the
    // launches stop once the hit points are used up.
    for (int hp : {0, 1, 3, 5}) {
        SCOPED_TRACE("hp1 " + std::to_string(hp));
        const auto run = Result{{"hp1=" + std::to_string(hp), "lvl=2"}}.play(
            dumpsAt({1, 19, 20, 29, 30, 39, 40, 59, 60, 79, 80, 99, 100, 400}));
        const auto d = run.dumps();
        ASSERT_EQ(d.size(), 14u);
        // In the first frame star holds the whole number of hit points and star2 is zero. By frame
        // 400 the two have changed places, so together they show that every star was launched and
        // none is left over.
        EXPECT_EQ(d[0]["globals"]["star"], hp);
        EXPECT_EQ(d[0]["globals"]["star2"], 0);
        // Landed stars remain as entities, so this count is the number launched so far, not the
        // number in flight.
        auto launched = [&](std::size_t i) { return entitiesOf(d[i], "yellowstar").size(); };
        // Frames 19/20, 39/40, 59/60, 79/80 and 99/100 bracket the five launches.
        const std::size_t pairs[][2] = {{1, 2}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
        for (std::size_t k = 0; k < 5; ++k) {
            // Before launch k + 1 there are k stars, capped at hp. With hp 3 and k 3, frames 79
            // and 80 both expect 3, so a fourth star would fail the test. The explicit template
            // argument is needed because k and hp have different types.
            const std::size_t expectBefore = std::min<std::size_t>(k, hp);
            EXPECT_EQ(launched(pairs[k][0]), expectBefore) << "before launch " << k + 1;
            EXPECT_EQ(launched(pairs[k][1]), std::min<std::size_t>(k + 1, hp)) << "at launch " << k + 1;
        }
        EXPECT_EQ(d[13]["globals"]["star"], 0);
        EXPECT_EQ(d[13]["globals"]["star2"], hp);
        // Without hit points there is no star, and taking element 0 below would index an empty
        // list.
        if (hp == 0) continue;

        // The first star waits 10 frames at the launch point without a slot.
        const auto fresh = entitiesOf(d[2], "yellowstar")[0];
        // d[2] is frame 20, the launch frame itself, so the star has not moved yet and still has
        // the value 0 in koordinata.
        EXPECT_EQ(fresh["x"], kLaunchX);
        EXPECT_EQ(fresh["y"], kLaunchY);
        EXPECT_EQ(fresh["depth"], -4);
        EXPECT_EQ(fresh["fields"]["koordinata"], 0);
        const auto waiting = entitiesOf(d[3], "yellowstar")[0];
        EXPECT_EQ(waiting["x"], kLaunchX);
        EXPECT_EQ(waiting["fields"]["koordinata"], 0);
        // Frame 30, ten frames after the launch at 20, is when the star gets its slot number. The
        // dump at frame 29 just above still shows 0.
        EXPECT_EQ(entitiesOf(d[4], "yellowstar")[0]["fields"]["koordinata"], 1);

        // The k-th star takes slot k and halts at its height, at most 5 px past it.
        const auto stars = entitiesOf(d[13], "yellowstar");
        ASSERT_EQ(stars.size(), static_cast<std::size_t>(hp));
        for (int k = 0; k < hp; ++k) {
            const Slot& s = kSlots[k];
            // Pairs star k with slot k by position, which needs the list to be in launch order;
            // the check of koordinata on the next line would expose any other order.
            const auto& star = stars[k];
            EXPECT_EQ(star["fields"]["koordinata"], k + 1);
            EXPECT_EQ(star["depth"], s.depth);
            EXPECT_EQ(star["speed"], 0);
            // The stars fly downwards, from y 210 to slots at 386 or lower on the screen, and y
            // grows downwards. A star halts on the first step that reaches or passes the slot's
            // height, so it may end below the slot but not above it. The 1e-9 allows for rounding.
            EXPECT_GE(num(star["y"]), s.y - 1e-9) << "slot " << k + 1;
            EXPECT_LT(num(star["y"]), s.y + 5) << "slot " << k + 1;
            // Bounds the sideways error as well, since the stop depends on height while the star
            // moves along a slanted line.
            EXPECT_LE(std::hypot(num(star["x"]) - s.x, num(star["y"]) - s.y), 5) << "slot " << k + 1;
        }
    }
}

TEST(ResultScreen, AStarReachingItsSlotsHeightExactlyStaysPut)
{
    // Moved so that the middle slot lies exactly two steps from the launch point.
    const auto run = Result{{"hp1=3", "lvl=2"}}.play("poke controller3 x 200\npoke controller3 y 160\n" +
                                                     dumpsAt({71, 72, 73, 200}));
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 4u);
    // The third star leaves at frame 60 and gets its slot at 70. Index 0, frame 71, is skipped
    // because the star may still be on its way; from frame 72 on it must be in place and must not
    // take another step.
    for (std::size_t i = 1; i < d.size(); ++i) {
        const auto third = entitiesOf(d[i], "yellowstar").at(2);
        EXPECT_NEAR(num(third["x"]), 292, 1e-9) << i;
        EXPECT_NEAR(num(third["y"]), 386, 1e-9) << i;
        EXPECT_EQ(third["speed"], 0) << i;
    }
}

TEST(ResultScreen, TheButtonsComeAtFrameOneHundredFiftyWithoutANextLevelAfterTheLastPlanetOfAGalaxy)
{
    struct Case {
        int lvl;
        bool next;
    };
    // Levels 4, 9 and 14 sit just below the boundaries at 5, 10 and 15. Level 16 is not a multiple
    // of five and still has no next button, so a bare remainder test would not satisfy this table.
    for (const Case c : {Case{1, true}, Case{4, true}, Case{5, false}, Case{9, true}, Case{10, false},
                         Case{14, true}, Case{15, false}, Case{16, false}, Case{20, false}}) {
        SCOPED_TRACE("lvl " + std::to_string(c.lvl));
        // With no hit points no stars are launched. Frames 149 and 150 bracket the moment the
        // buttons appear, and 300 shows that they are not made a second time.
        const auto run = Result{{"hp1=0", "lvl=" + std::to_string(c.lvl)}}.play(dumpsAt({149, 150, 300}));
        const auto d = run.dumps();
        ASSERT_EQ(d.size(), 3u);
        for (const char* b : {"button_menu", "nextlvl", "button_pereigrat"}) EXPECT_TRUE(entitiesOf(d[0], b).empty()) << b;
        const auto menu = entityOf(d[1], "button_menu"), replay = entityOf(d[1], "button_pereigrat");
        EXPECT_EQ(menu["depth"], -5);
        EXPECT_EQ(replay["depth"], -6);
        EXPECT_EQ(menu["look"], "sprbuttonmenu");
        EXPECT_EQ(replay["look"], "sprbuttonpereigrat");
        // One row near the bottom: menu on the left, next in the middle, replay on the right.
        EXPECT_EQ(menu["y"], replay["y"]);
        EXPECT_GT(num(menu["y"]), 1000);
        EXPECT_LT(num(menu["x"]), 300);
        EXPECT_GT(num(replay["x"]), 300);
        const auto next = entitiesOf(d[1], "nextlvl");
        ASSERT_EQ(next.size(), c.next ? 1u : 0u);
        if (c.next) {
            EXPECT_EQ(next[0]["x"], 300);
            EXPECT_EQ(next[0]["y"], menu["y"]);
            EXPECT_EQ(next[0]["depth"], -6);
            EXPECT_EQ(next[0]["look"], "nextlvlspr");
        }
        // Made once.
        EXPECT_EQ(entitiesOf(d[2], "button_menu").size(), 1u);
        EXPECT_EQ(entitiesOf(d[2], "button_pereigrat").size(), 1u);
    }
}

std::vector<json> spritesOf(const json& draws)
{
    // Keeps the drawing order, which the callers use both to compare layers and to pick sprites by
    // index.
    std::vector<json> out;
    for (const auto& c : draws["draws"])
        if (c["type"] == "sprite") out.push_back(c);
    return out;
}

// The text calls of one outlined text: four black copies, then the white one on top.
std::vector<json> outlinedTexts(const json& draws)
{
    // 16777215 is 0xFFFFFF, white, so each outlined text gives one entry however many black copies
    // lie under it.
    std::vector<json> out;
    for (const auto& c : draws["draws"])
        if (c["type"] == "text" && c["colour"] == 16777215) out.push_back(c);
    return out;
}

TEST(ResultScreen, DrawsTheFiguresThePlanetItsNameAndTheEmptySlots)
{
    const char* names[] = {"поксирис", "ларгон",   "окора",   "кибэрья", "ксенокон", "юки",
                           "зифнодора", "экзептус", "флодилия", "амилорад", "гоктариан", "антигон",
                           "мона",      "сунид",    "тронакус", "айсан"};
    // Runs one past the sixteen names: at level 17 the planet, its name and the empty slots are
    // absent while the rest is still drawn.
    for (int lvl = 1; lvl <= 17; ++lvl) {
        SCOPED_TRACE("lvl " + std::to_string(lvl));
        const auto run = Result{{"hp1=4", "schet=137", "lvl=" + std::to_string(lvl)}}.play("wait 1\ndraws\n");
        const auto draws = run.draws().at(0);
        std::vector<std::string> looks;
        for (const auto& s : spritesOf(draws)) looks.push_back(s["look"]);
        // The first seven sprites are the same on every level, so the fixed indices below hold: 2
        // and 3 are the frames and 6 is the name plate. The planet at 7 and the slots at 8 exist
        // up to level 16.
        std::vector<std::string> expected = {"vid1", "sprwin", "sprramka1", "sprramka2", "znakapteki", "znakkriptonit1",
                                             "tablo1spr"};
        if (lvl <= 16) {
            expected.push_back("bigplanet" + std::to_string(lvl) + "spr");
            expected.push_back("sprblackstars");
        }
        // Compares the whole list in order, so an extra, missing or differently layered sprite
        // fails too.
        EXPECT_EQ(looks, expected);
        const auto sprites = spritesOf(draws);
        EXPECT_EQ(sprites[0]["x"], 300);
        EXPECT_EQ(sprites[0]["y"], 600);
        EXPECT_EQ(sprites[1]["x"], 300);
        EXPECT_EQ(sprites[1]["y"], 600);
        if (lvl <= 16) {
            EXPECT_EQ(sprites[7]["x"], 300);
            EXPECT_EQ(sprites[8]["x"], 300);
            EXPECT_EQ(sprites[8]["y"], 440);
        }

        const auto texts = outlinedTexts(draws);
        // Fatal on a mismatch, because the texts are indexed right after it. The third text is the
        // planet's name, so level 17 has two.
        ASSERT_EQ(texts.size(), lvl <= 16 ? 3u : 2u);
        EXPECT_EQ(texts[0]["text"], "4");
        EXPECT_EQ(texts[1]["text"], "137");
        for (const auto& t : texts) {
            EXPECT_EQ(t["font"], "font01");
            EXPECT_EQ(t["halign"], "center");
            EXPECT_EQ(t["valign"], "middle");
        }
        // The hit points sit in the left frame, the clicks in the right one, the name on the plate.
        auto inFrame = [](const json& text, const json& frame) {
            // The frames are 220 x 120.
            return std::abs(num(text["x"]) - num(frame["x"])) < 110 && std::abs(num(text["y"]) - num(frame["y"])) < 60;
        };
        EXPECT_TRUE(inFrame(texts[0], sprites[2]));
        EXPECT_TRUE(inFrame(texts[1], sprites[3]));
        // The stars leave from 70 px left of and 30 px below the hit points.
        EXPECT_EQ(num(texts[0]["x"]) - 70, kLaunchX);
        EXPECT_EQ(num(texts[0]["y"]) + 30, kLaunchY);
        if (lvl <= 16) {
            EXPECT_EQ(texts[2]["text"], names[lvl - 1]);
            EXPECT_EQ(texts[2]["x"], sprites[6]["x"]);
            EXPECT_EQ(texts[2]["y"], sprites[6]["y"]);
        }
        std::size_t outlines = 0;
        // Counts the black copies over the whole screen: 4 for each text, so 12 up to level 16 and
        // 8 at level 17.
        for (const auto& c : draws["draws"])
            if (c["type"] == "text" && c["colour"] == 0) ++outlines;
        EXPECT_EQ(outlines, 4 * texts.size());
    }
}

// Reads one number back from the save directory through a new store. The default of -1 differs
// from every value these tests expect to be written, so getting -1 means the entry is not there.
double stored(const std::string& dir, const char* file, const char* section, const char* key)
{
    rt::IniStore store(dir);
    return store.readReal(file, section, key, -1);
}

// Profile and files for the ways out: level 3 finished with 2 hit points and 42 clicks.
const std::vector<std::string> kFinished = {"lvl=3",       "hp1=2",       "schet=42",  "stepen3=2",
                                            "popitka=4",   "popitka1=25", "ssshit=0",  "kolvokriptonit=100",
                                            "bonus1=7"};
// Button centres in view coordinates.
constexpr const char* kMenuAt = "120 1080";
constexpr const char* kNextAt = "300 1080";
constexpr const char* kReplayAt = "480 1080";

TEST(ResultScreen, TheMenuButtonCreditsTheClicksWritesCountersThenProgressAndGoesToTheMenu)
{
    const Result r{kFinished};
    // Dumping between press and release catches the pressed picture while the room is still the
    // result screen; the change of room is looked for in the frame after the release.
    const auto run = r.play(std::string("wait 150\npress ") + kMenuAt + "\nwait 1\ndump\nrelease " + kMenuAt +
                            "\nwait 1\ndump\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(entityOf(d[0], "button_menu")["look"], "sprbuttonmenu1");
    EXPECT_EQ(d[1]["room"], "menu");
    const auto& g = d[1]["globals"];
    // 100 kryptonite plus the 42 clicks; the same sum must also reach the stars file below.
    EXPECT_EQ(g["kolvokriptonit"], 142);
    // The two counter files differ by one from the profile: 5 against a popitka of 4, and 24
    // against a popitka1 of 25.
    EXPECT_EQ(stored(r.saveDir, "sav.sav", "sav.sav", "sav.sav"), 5);
    EXPECT_EQ(stored(r.saveDir, "sar.sar", "sar.sar", "sar.sar"), 24);
    EXPECT_EQ(stored(r.saveDir, "stars", "kriptonit", "kript"), 142);
    EXPECT_EQ(stored(r.saveDir, "stars", "star1", "star3"), 2);
    EXPECT_EQ(stored(r.saveDir, "stars", "bonus1", "bonus1"), 7);
}

TEST(ResultScreen, TheMenuButtonActsOnAReleaseOverItWhereverThePressBegan)
{
    const Result r{kFinished};
    // The press lands in the middle of the screen, away from the button row, and the pointer is
    // moved over the button while held. The release alone must trigger the exit, unlike replay and
    // next level, which need their own press.
    const auto run = r.play(std::string("wait 150\npress 300 600\nwait 1\nmove ") + kMenuAt + "\nwait 1\nrelease " +
                            kMenuAt + "\nwait 1\ndump\n");
    ASSERT_EQ(run.dumps().size(), 1u);
    EXPECT_EQ(run.dumps()[0]["room"], "menu");
    EXPECT_EQ(stored(r.saveDir, "sav.sav", "sav.sav", "sav.sav"), 5);
}

TEST(ResultScreen, ReplayStartsTheSameLevelUnderAShieldAndWritesNothing)
{
    const Result r{kFinished};
    const auto run = r.play(std::string("wait 150\npress ") + kReplayAt + "\nwait 1\ndump\nrelease " + kReplayAt +
                            "\nwait 1\ndump\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    const auto pressed = entityOf(d[0], "button_pereigrat");
    EXPECT_EQ(pressed["look"], "sprbuttonpereigrat1");
    // nazatie is 1 while the button is held down after its own press; the last test of this file
    // shows that a release does nothing when it is 0.
    EXPECT_EQ(pressed["fields"]["nazatie"], 1);
    EXPECT_EQ(d[1]["room"], "room0");
    const auto& g = d[1]["globals"];
    EXPECT_EQ(g["lvl"], 3);
    EXPECT_EQ(g["ssshit"], 1);
    // The 42 clicks are not credited on a replay, so the total stays at 100 and both attempt
    // counters keep their values.
    EXPECT_EQ(g["kolvokriptonit"], 100);
    EXPECT_EQ(g["popitka"], 4);
    EXPECT_EQ(g["popitka1"], 25);
    // Checks the directory rather than single keys, so any file written on this way out fails the
    // test.
    EXPECT_TRUE(std::filesystem::is_empty(r.saveDir));
}

TEST(ResultScreen, NextLevelCreditsTheClicksWritesOnlyTheKryptoniteAndStartsTheNextLevel)
{
    const Result r{kFinished};
    const auto run = r.play(std::string("wait 150\npress ") + kNextAt + "\nwait 1\ndump\nrelease " + kNextAt +
                            "\nwait 1\ndump\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    const auto pressed = entityOf(d[0], "nextlvl");
    EXPECT_EQ(pressed["look"], "nextlvlspr1");
    EXPECT_EQ(pressed["fields"]["nazatie"], 1);
    EXPECT_EQ(d[1]["room"], "room0");
    const auto& g = d[1]["globals"];
    // Level 3 plus one, with ssshit raised from 0 to 1 just as on a replay.
    EXPECT_EQ(g["lvl"], 4);
    EXPECT_EQ(g["ssshit"], 1);
    EXPECT_EQ(g["kolvokriptonit"], 142);
    EXPECT_EQ(g["popitka"], 4);
    EXPECT_EQ(g["popitka1"], 25);
    EXPECT_EQ(stored(r.saveDir, "stars", "kriptonit", "kript"), 142);
    // The stars file exists here, since the kryptonite was written to it, so -1 shows that these
    // entries were left out of it.
    EXPECT_EQ(stored(r.saveDir, "stars", "star1", "star3"), -1);
    EXPECT_EQ(stored(r.saveDir, "stars", "bonus1", "bonus1"), -1);
    // The counter files must not exist at all; a file without the key would read as -1 as well.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(r.saveDir) / "sav.sav"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(r.saveDir) / "sar.sar"));
}

TEST(ResultScreen, ReplayAndNextLevelIgnoreAReleaseWithoutTheirOwnPress)
{
    struct Case {
        const char* what;
        std::string script;
    };
    // Runs the same two gestures on both buttons: where to press, the entity kind and the look it
    // has when not pressed.
    for (const auto& [at, kind, idle] : {std::tuple{kReplayAt, "button_pereigrat", "sprbuttonpereigrat"},
                                         std::tuple{kNextAt, "nextlvl", "nextlvlspr"}}) {
        // The first gesture never presses the button. The second does, but sliding off clears
        // nazatie and coming back with the pointer still held does not set it again. Its extra
        // dump is taken while the pointer is off the button.
        const Case cases[] = {
            {"press elsewhere, release over it",
             std::string("press 300 600\nwait 1\nmove ") + at + "\nwait 1\nrelease " + at + "\nwait 1\ndump\n"},
            {"press on it, slide off and back, release",
             std::string("press ") + at + "\nwait 1\nmove 300 600\nwait 1\ndump\nmove " + at + "\nwait 1\nrelease " +
                 at + "\nwait 1\ndump\n"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.what);
            const Result r{kFinished};
            const auto run = r.play("wait 150\n" + c.script);
            const auto d = run.dumps();
            ASSERT_FALSE(d.empty());
            // Covers one dump for the first gesture and two for the second, so the button must
            // already be idle while the pointer is away, not just after the release.
            for (const auto& dump : d) {
                EXPECT_EQ(dump["room"], "room1");
                const auto b = entityOf(dump, kind);
                EXPECT_EQ(b["look"], idle);
                EXPECT_EQ(b["fields"]["nazatie"], 0);
            }
            EXPECT_EQ(d.back()["globals"]["lvl"], 3);
            EXPECT_TRUE(std::filesystem::is_empty(r.saveDir));
        }
    }
}

}  // namespace
