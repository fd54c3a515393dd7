// The pilot flies the real game through a finger only: every level is won with a fixed
// seed, its input stays within what a finger can do, and its taps alone replay the run.
#include "app/autopilot.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using testsupport::freshDir;

// Loads the table on the first call and hands the same one to every test. A failed load is
// recorded as a test failure and gives an empty table, so the caller still gets a valid reference.
const rt::LookTable& looks()
{
    static const rt::LookTable table = [] {
        std::string error;
        auto t = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
        EXPECT_TRUE(t) << error;
        return t ? *t : rt::LookTable{};
    }();
    return table;
}

// Describes one run, with a save folder taken from freshDir() on each call. The fields not set
// here, such as tapGap and watch, keep their defaults until a test changes them.
app::LevelFlight flight(int level, std::uint64_t seed, bool bonuses)
{
    app::LevelFlight f;
    f.level = level;
    f.seed = seed;
    f.bonuses = bonuses;
    f.assets = JETFALL_ASSETS_DIR;
    f.saveDir = freshDir();
    return f;
}

class EveryLevel : public testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsWonByThePilotWithAFixedSeed)
{
    // Seed 16 with bonuses off makes the result repeatable, so a loss here points to a changed
    // game or pilot and not to chance.
    const app::LevelRun run = app::flyLevel(looks(), flight(GetParam(), 16, false));
    EXPECT_TRUE(run.won) << "lost to " << run.end << " after " << run.frames << " frames";
    EXPECT_EQ(run.end, "ship");
    EXPECT_GE(run.stars, 1);
    EXPECT_GT(run.taps, 0);
}

// testing::Range leaves out its end, so this makes one test for each of the levels 1 to 16.
INSTANTIATE_TEST_SUITE_P(Campaign, EveryLevel, testing::Range(1, 17));

TEST(Finger, RefusesWhatAFingerCannotDo)
{
    // The finger moves on only when frame() is called: a press is accepted, the next frame()
    // reports it down, the one after reports it up, and only then is another press accepted.
    app::Finger finger;
    EXPECT_FALSE(finger.press(-1, 500));
    EXPECT_FALSE(finger.press(300, 1200.5));
    EXPECT_TRUE(finger.press(300, 900));
    EXPECT_FALSE(finger.press(310, 900)) << "a second press in the same frame";
    rt::PointerInput in = finger.frame();
    EXPECT_TRUE(in.down);
    EXPECT_EQ(in.x, 300);
    EXPECT_FALSE(finger.press(300, 900)) << "still down";
    in = finger.frame();
    EXPECT_FALSE(in.down) << "the finger comes up in the next frame";
    EXPECT_EQ(in.y, 900) << "where it touched";
    EXPECT_TRUE(finger.press(100, 100));
    // Five of the six refusals and acceptances before this line would not do as a count: only
    // accepted presses are counted, here (300, 900) and (100, 100).
    EXPECT_EQ(finger.presses(), 2u);
}

// A slow tapper on a late level with the bonuses on: every kind of press the pilot makes.
TEST(Pilot, PressesOnlyAsAFingerCouldInsideTheView)
{
    // Seed and level are chosen so that the run both jets and spends bonuses; the checks after the
    // flight fail if a change to the pilot leaves either kind of press out.
    app::LevelFlight f = flight(13, 8, true);
    f.tapGap = 20;
    rt::PointerInput last;
    std::uint64_t frames = 0, presses = 0, jetPresses = 0, bonusPresses = 0;
    // Starts far above the tap gap so that the first jet press, which has no earlier one to be
    // measured from, cannot lower closestJets.
    long sinceJet = 1000;
    int closestJets = 1000;
    // Sees the input of each frame together with the running game. It captures the counters by
    // reference, so they have to outlive the flyLevel() call below.
    f.watch = [&](const rt::Runtime& r, const rt::PointerInput& in) {
        ++frames;
        ++sinceJet;
        EXPECT_TRUE(app::Finger::inView(in.x, in.y)) << in.x << " " << in.y;
        // A press is the change from up to down, so a finger that stayed down would not be counted
        // twice.
        const bool press = in.down && !last.down;
        if (press) {
            ++presses;
            // A press lands in the tap area, or on a bonus button in the band below it.
            if (in.y < rt::kViewHeight / 2 + 450) {
                ++jetPresses;
                // sinceJet grows by one a frame before this point: a jet press in frame 40 sets it
                // to 0, and one in frame 60 then finds 20.
                closestJets = std::min<int>(closestJets, sinceJet);
                sinceJet = 0;
            } else {
                ++bonusPresses;
                // The pointer is in view coordinates and the buttons are in room coordinates, so
                // the view's centre is taken off and its place in the room added: a touch at (300,
                // 600) becomes (viewX, viewY). A bonus kind absent from the room is skipped.
                bool onButton = false;
                for (const char* kind : {"bon1", "bon2", "bon3"})
                    if (const rt::Entity* b = r.room().first(kind))
                        onButton |= b->contains(in.x + r.room().viewX - 300, in.y + r.room().viewY - 600);
                EXPECT_TRUE(onButton) << "a press in the bottom band off the bonus buttons";
            }
        }
        // Down only for the frame of the press: a tap, never a held finger dragged about.
        if (in.down && last.down) ADD_FAILURE() << "held for a second frame at " << frames;
        // The first frame has no earlier input to compare with. The frame in which the finger
        // comes up is left out too, since last.down is still true there.
        if (!in.down && !last.down && frames > 1) {
            EXPECT_TRUE(in.x == last.x && in.y == last.y) << "a lifted finger does not move";
        }
        // Has to come last, because the checks above compare this frame with the one before.
        last = in;
    };
    const app::LevelRun run = app::flyLevel(looks(), f);
    EXPECT_TRUE(run.won) << run.end;
    EXPECT_EQ(presses, jetPresses + bonusPresses);
    EXPECT_EQ(run.taps, jetPresses) << "every press above the band jets";
    EXPECT_EQ(static_cast<int>(bonusPresses), run.bonusesUsed);
    EXPECT_GT(bonusPresses, 0u) << "this run spends bonuses";
    // Holds the pilot to the tapGap of 20 set above, measured between jet presses only; a bonus
    // press does not restart the count.
    EXPECT_GE(closestJets, 20);
}

// The pilot's taps written as a script and played by the headless runner with the same
// seed give the same run: the pilot changed the game only through the finger, and drew
// nothing from its random numbers.
TEST(Pilot, ItsTapsAloneReplayTheRun)
{
    for (bool bonuses : {false, true}) {
        SCOPED_TRACE(bonuses ? "bonuses on" : "bonuses off");
        app::LevelFlight f = flight(9, 5, bonuses);
        app::InputScript script;
        // Every frame's input goes to the script, including those without a press, because the
        // replay needs the taps at the same frames.
        f.watch = [&](const rt::Runtime&, const rt::PointerInput& in) { script.add(in); };
        const app::LevelRun run = app::flyLevel(looks(), f);
        ASSERT_TRUE(run.won) << run.end;
        // The replay has to start from the state of the flight: the same seed and level, straight
        // in room0, with the tutorial flag set. The bonus counts follow below, 2 of each when they
        // are on and 0 when off.
        std::vector<std::string> args = {"--seed", "5",     "--start", "room0",      "--save-dir", freshDir().string(),
                                         "--set",  "lvl=9", "--set",   "obuchenie=1"};
        for (const char* b : {"bonus1=", "bonus2=", "bonus3="}) {
            args.push_back("--set");
            args.push_back(std::string(b) + (bonuses ? "2" : "0"));
        }
        // The dump comes straight after the last recorded frame, so it shows the game at the
        // moment the pilot's run ended.
        const auto replay = testsupport::play(args, script.text() + "dump\n");
        ASSERT_EQ(replay.status, 0) << replay.err;
        ASSERT_EQ(replay.dumps().size(), 1u);
        const auto& end = replay.dumps()[0];
        EXPECT_EQ(end["room"], "room1");
        // With the room, this shows that the replay reached the result screen after exactly as
        // many frames as the flight.
        EXPECT_EQ(end["frame"], run.frames);
        EXPECT_EQ(end["globals"]["hp1"], run.stars);
        EXPECT_EQ(end["globals"]["schet"], run.taps);
        EXPECT_EQ(end["globals"]["stepen9"], run.stars);
    }
}

TEST(Autopilot, PrintsARunLinePerRunASummaryPerLevelAndTheChart)
{
    const auto dir = freshDir();
    const std::string chart = (dir / "chart.svg").string();
    // The strings own the text that argv points into, so they must live, unchanged, until
    // runAutopilot() returns.
    std::vector<std::string> words = {"jetfall", "--autopilot", "--levels", "2-3", "--seeds", "2",
                                      "--seed",  "7",           "--jobs",   "3",   "--chart", chart};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    std::ostringstream out, err;
    ASSERT_EQ(app::runAutopilot(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::vector<nlohmann::json> runs, summaries;
    for (std::string line; std::getline(lines, line);) {
        // Each output line is a JSON object of its own; the key "summary" tells the summaries from
        // the runs.
        const auto j = nlohmann::json::parse(line);
        (j.contains("summary") ? summaries : runs).push_back(j);
    }
    ASSERT_EQ(runs.size(), 8u) << "two levels, two seeds, bonuses off and on";
    // In the order of the runs, whichever thread finished first.
    EXPECT_EQ(runs[0]["level"], 2);
    // Two seeds counted up from 7 give 7 and 8. The bonuses change slowest: runs 0 to 3 have them
    // off, so run 3 is level 3 with seed 8, and runs 4 to 7 have them on.
    EXPECT_EQ(runs[0]["seed"], 7);
    EXPECT_EQ(runs[0]["bonuses"], "off");
    EXPECT_EQ(runs[3]["level"], 3);
    EXPECT_EQ(runs[3]["seed"], 8);
    EXPECT_EQ(runs[7]["bonuses"], "on");
    for (const auto& r : runs)
        for (const char* key : {"won", "stars", "frames", "taps", "hp_lost", "bonuses_used", "end"})
            EXPECT_TRUE(r.contains(key)) << key;
    // One summary for each level and bonus setting, 2 x 2, each covering the two seeds.
    ASSERT_EQ(summaries.size(), 4u);
    for (const auto& s : summaries) {
        EXPECT_EQ(s["runs"], 2);
        EXPECT_EQ(s["stars_share"].size(), 6u);
    }
    const std::string svg = testsupport::readFile(chart);
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);

    // A reversed or out-of-range level span, a value that is no number or choice, a missing value
    // and an unknown option all have to give status 2 and leave standard output empty.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--levels", "0-3"},
                                         {"--levels", "5-2"},
                                         {"--seeds", "none"},
                                         {"--bonuses", "maybe"},
                                         {"--jobs"},
                                         {"--frobnicate", "1"}}) {
        std::vector<std::string> w = {"jetfall", "--autopilot"};
        w.insert(w.end(), bad.begin(), bad.end());
        std::vector<char*> v;
        for (auto& s : w) v.push_back(s.data());
        std::ostringstream o, e;
        EXPECT_EQ(app::runAutopilot(static_cast<int>(v.size()), v.data(), o, e), 2) << bad[0];
        EXPECT_TRUE(o.str().empty()) << bad[0];
    }
}

}  // namespace
