// A new player's first session in one launch, through the real screens: the splash,
// the menu, the tutorial to its end, planet 1 flown to its ship, the result screen's
// menu button, and Back on the menu closing the game. What each screen hands the next
// (the tutorial's opening of planet 1, the rating, the clicks' kryptonite, the
// counters) is checked on the menu and in the three save files.
#include "support/scenario.hpp"
#include "tutorial/tutorial_run.hpp"

#include <gtest/gtest.h>

using nlohmann::json;
using testsupport::entityOf;
using testsupport::readFile;

namespace {

double num(const json& j)
{
    return j.get<double>();
}

// "key=value" as a whole line of the file.
bool holdsLine(const std::string& file, const std::string& line)
{
    return ("\n" + file + "\n").find("\n" + line + "\n") != std::string::npos;
}

std::string numberText(double v)
{
    return std::to_string(static_cast<long long>(v));
}

}  // namespace

TEST(FirstSession, FromANewProfileThroughTheTutorialAndLevelOneBackToTheMenu)
{
    const auto dir = testsupport::freshDir();
    // Boot to the menu, wait for its loading cover to go, and play, which leads a new
    // player into the tutorial.
    std::string s = "wait 192\ndump\ntap 105 1085\nwait 1\ndump\n";
    // The tutorial as a player walks it: the next buttons, the first jet, the asteroid,
    // the side press, the shield, then up to the ship and its last next button.
    s += std::string(tutorialtest::kToStep5) + tutorialtest::kToStep65;
    s += "tap 450 600\nwait 501\ntap 220 1105\nwait 1\n";
    for (int i = 0; i < 60; ++i) s += "tap 300 1000\nwait 20\n";
    s += "dump\ntap 435 500\nwait 60\ndump\n";
    // Planet 1, play, and up to the ship pressing below the astronaut.
    s += "tap 100 340\nwait 1\ntap 105 1085\nwait 1\ndump\n";
    for (int i = 0; i < 30; ++i) s += "tap 300 1000\nwait 20\n";
    // The result screen's buttons come after 150 frames; its menu button leads home.
    s += "dump\nwait 200\ntap 120 1080\nwait 60\ndump\nsounds\nkey back\nwait 1\n";

    const auto run = testsupport::play({"--seed", "3", "--save-dir", dir.string()}, s);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[0]["room"], "menu");
    EXPECT_EQ(d[1]["room"], "roomobuchenie");
    EXPECT_EQ(num(d[2]["globals"]["shagobuch"]), 8);

    // Back from the tutorial: planet 1 open, the starting bonuses granted.
    const json& menu1 = d[3];
    ASSERT_EQ(menu1["room"], "menu");
    EXPECT_EQ(menu1["globals"]["obuchenie"], 1);
    EXPECT_EQ(entityOf(menu1, "planeta1")["fields"]["dostup"], 1);
    EXPECT_EQ(entityOf(menu1, "planeta2")["fields"]["dostup"], 0);

    const json& flight = d[4];
    ASSERT_EQ(flight["room"], "room0");
    EXPECT_EQ(flight["globals"]["lvl"], 1);
    EXPECT_EQ(flight["globals"]["turnir"], 0);

    const json& result = d[5];
    ASSERT_EQ(result["room"], "room1") << "the ship was not reached";
    const double hp = num(result["globals"]["hp1"]);
    const double clicks = num(result["globals"]["schet"]);
    EXPECT_GE(hp, 1);
    EXPECT_GE(clicks, 1);
    EXPECT_EQ(num(result["globals"]["stepen1"]), hp);
    EXPECT_EQ(result["globals"]["rulpop"], 1);

    // Home again: the rating on planet 1's badge, planet 2 opened, the clicks credited,
    // the counters set afresh by the menu.
    const json& menu2 = d[6];
    ASSERT_EQ(menu2["room"], "menu");
    const json& g = menu2["globals"];
    EXPECT_EQ(num(g["stepen1"]), hp);
    EXPECT_EQ(num(g["kolvostar"]), hp);
    EXPECT_EQ(num(g["kolvokriptonit"]), 5000 + clicks);
    EXPECT_EQ(entityOf(menu2, "planeta2")["fields"]["dostup"], 1);
    EXPECT_EQ(g["popitka"], 1);
    EXPECT_EQ(g["popitka1"], 25);
    EXPECT_EQ(g["lvl"], 0);

    // The game closed from the menu, and the files hold the whole session.
    EXPECT_EQ(run.having("closed").size(), 1u);
    const std::string stars = readFile(dir / "stars");
    EXPECT_TRUE(holdsLine(stars, "star1=" + numberText(hp))) << stars;
    EXPECT_TRUE(holdsLine(stars, "star2=0")) << stars;
    EXPECT_TRUE(holdsLine(stars, "kript=" + numberText(5000 + clicks))) << stars;
    EXPECT_TRUE(holdsLine(stars, "obuch=1")) << stars;
    EXPECT_TRUE(holdsLine(stars, "dostup1=1")) << stars;
    for (const char* b : {"bonus1", "bonus2", "bonus3"})
        EXPECT_TRUE(holdsLine(stars, std::string(b) + "=" + numberText(num(g[b])))) << stars;
    EXPECT_TRUE(holdsLine(stars, "muz=1")) << stars;
    EXPECT_TRUE(holdsLine(stars, "color=3")) << stars;
    // The result's menu button counted one more attempt and one restart fewer.
    EXPECT_TRUE(holdsLine(readFile(dir / "sav.sav"), "sav.sav=2"));
    EXPECT_TRUE(holdsLine(readFile(dir / "sar.sar"), "sar.sar=24"));

    // The music started once at the menu and played on through every screen.
    ASSERT_EQ(run.sounds().size(), 1u);
    int loops = 0;
    for (const json& e : run.sounds()[0]["sounds"]) {
        if (e["name"] != "fon1") continue;
        EXPECT_EQ(e["op"], "loop") << e.dump();
        ++loops;
    }
    EXPECT_EQ(loops, 1);
}
