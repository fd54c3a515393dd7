// A new player's first launch: the first press on play leads into the tutorial, the
// tutorial leads back to the menu with planet 1 opened, and the next launch starts from
// there; a game left in the middle of the tutorial starts it again.
#include "tutorial/tutorial_run.hpp"

#include <fstream>

using namespace tutorialtest;
using testsupport::entityOf;
using testsupport::readFile;

namespace {

// A launch from the splash screen with the save folder as it stands.
testsupport::Run launch(const std::filesystem::path& dir, const std::string& script)
{
    auto run = testsupport::play({"--seed", "3", "--save-dir", dir.string()}, script);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
}

// The splash, the counter load and the menu's first frames: through the boot to the menu, and past its loading cover, which takes no touch.
constexpr const char* kToMenu = "wait 192\n";
constexpr const char* kTapPlay = "tap 105 1085\nwait 1\n";
constexpr const char* kTapPlanet1 = "tap 100 340\nwait 1\n";

TEST(TutorialFirstPlay, FromTheFirstPressOnPlayThroughTheTutorialToTheMenuWithPlanetOneOpened)
{
    const auto dir = testsupport::freshDir();
    std::string s = std::string(kToMenu) + "dump\n" + kTapPlay + "dump\n";
    s += std::string(kToStep5) + kToStep65 + "tap 450 600\nwait 501\ndump\ntap 220 1105\nwait 1\ndump\n";
    // Up to the ship by pressing below the astronaut, as a player would.
    for (int i = 0; i < 60; ++i) s += "tap 300 1000\nwait 20\n";
    s += "dump\ntap 435 500\nwait 1\nwait 2\ndump\n";
    const auto run = launch(dir, s);
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[0]["room"], "menu");
    EXPECT_EQ(entityOf(d[0], "planeta1")["fields"]["dostup"], 0);
    EXPECT_EQ(d[1]["room"], "roomobuchenie");
    EXPECT_EQ(step(d[2]), 7);
    EXPECT_EQ(step(d[3]), 7.5);
    EXPECT_EQ(step(d[4]), 8);
    EXPECT_GE(num(entityOf(d[4], "astronavt1")["fields"]["hp"]), 1);
    EXPECT_EQ(d[5]["room"], "menu");
    EXPECT_EQ(d[5]["globals"]["obuchenie"], 1);
    EXPECT_EQ(d[5]["globals"]["dostup1"], 1);
    EXPECT_EQ(entityOf(d[5], "planeta1")["fields"]["dostup"], 1);
    EXPECT_NE(entityOf(d[5], "play_button")["look"], "play_button_sprgold");

    // The next launch reads the tutorial as done: planet 1 is open and play flies it.
    const auto next = launch(dir, std::string(kToMenu) + "dump\n" + kTapPlanet1 + kTapPlay + "dump\n");
    const auto& n = next.dumps();
    ASSERT_EQ(n.size(), 2u);
    const json& g = n[0]["globals"];
    EXPECT_EQ(g["obuchenie"], 1);
    EXPECT_EQ(g["dostup1"], 1);
    EXPECT_EQ(g["bonus1"], 2);
    EXPECT_EQ(g["bonus2"], 2);
    EXPECT_EQ(g["bonus3"], 2);
    EXPECT_EQ(n[1]["room"], "room0");
    EXPECT_EQ(n[1]["globals"]["lvl"], 1);
}

TEST(TutorialFirstPlay, AGameLeftInTheTutorialWritesNothingAndTheNextPlayStartsItAgain)
{
    const auto dir = testsupport::freshDir();
    const std::string before = "[bonus1]\nbonus1=7\nbonus2=8\nbonus3=9\n[kriptonit]\nkript=1234\n";
    std::ofstream(dir / "stars") << before;
    // As far as the asteroid, then the game is gone.
    const auto first = launch(dir, std::string(kToMenu) + kTapPlay + kToStep5 + kToStep65 + "dump\n");
    ASSERT_EQ(first.dumps().size(), 1u);
    EXPECT_EQ(step(first.dumps()[0]), 6.5);
    EXPECT_EQ(first.dumps()[0]["globals"]["bonus1"], 1);
    EXPECT_EQ(readFile(dir / "stars"), before);

    const auto again = launch(dir, std::string(kToMenu) + "dump\n" + kTapPlay + "dump\nwait 49\ndump\nwait 1\ndump\n");
    const auto& d = again.dumps();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0]["globals"]["obuchenie"], 0);
    EXPECT_EQ(d[0]["globals"]["bonus1"], 7);
    EXPECT_EQ(d[0]["globals"]["bonus2"], 8);
    EXPECT_EQ(d[0]["globals"]["bonus3"], 9);
    EXPECT_EQ(d[1]["room"], "roomobuchenie");
    // Its first frame comes after the switch: step 0 for 49 frames, step 1 at the 50th.
    EXPECT_EQ(step(d[2]), 0);
    EXPECT_EQ(step(d[3]), 1);
}

}  // namespace
