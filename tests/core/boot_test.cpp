// The boot: the splash's defaults and its read of "stars", the counter-load screen,
// and the profile a launch ends up with.
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <fstream>

using testsupport::freshDir;
using testsupport::play;

namespace {

void writeFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(Boot, FirstLaunchWithoutSavesGivesTheDefaults)
{
    const auto dir = freshDir();
    const auto run = play({"--save-dir", dir.string()}, "wait 151\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto g = run.dumps().at(0).at("globals");
    EXPECT_EQ(run.dumps()[0]["room"], "menu");
    EXPECT_EQ(g["kolvokriptonit"], 5000);
    EXPECT_EQ(g["bonus1"], 3);
    EXPECT_EQ(g["bonus2"], 4);
    EXPECT_EQ(g["bonus3"], 5);
    EXPECT_EQ(g["colorvsp"], 3);
    EXPECT_EQ(g["muz"], 1);
    EXPECT_EQ(g["zvuk"], 1);
    EXPECT_EQ(g["nameplayer"], "Player");
    EXPECT_EQ(g["emailplayer"], "");
    EXPECT_EQ(g["registr"], 1);
    EXPECT_EQ(g["obuchenie"], 0);
    EXPECT_EQ(g["dostup1"], 0);
    EXPECT_EQ(g["lokacia"], 1);
    EXPECT_EQ(g["rulpop"], 0);
    EXPECT_EQ(g["zast"], 1);
    for (int n = 1; n <= 25; ++n) EXPECT_EQ(g["stepen" + std::to_string(n)], 0) << n;
    // Booting writes nothing.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(Boot, SplashLastsOneHundredFiftyFramesThenTheCounterLoadThenTheMenu)
{
    const auto run = play({"--save-dir", freshDir().string()}, "wait 1\ndraws\nwait 148\ndump\nwait 1\ndump\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    EXPECT_EQ(dumps[0]["room"], "splash");
    EXPECT_EQ(dumps[1]["room"], "counterload");
    EXPECT_EQ(dumps[2]["room"], "menu");
    // The splash draws its picture's second frame at the centre and nothing else.
    const auto draws = run.draws().at(0)["draws"];
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]["look"], "zastavka");
    EXPECT_EQ(draws[0]["frame"], 1);
    EXPECT_EQ(draws[0]["x"], 300);
    EXPECT_EQ(draws[0]["y"], 600);
}

TEST(Boot, StoredValuesReplaceTheDefaultsWhereTheFileHoldsThem)
{
    struct Case {
        const char* name;
        std::string stars;
        std::vector<std::pair<std::string, nlohmann::json>> expect;
    };
    const Case cases[] = {
        {"only the settings section",
         "[zvuk]\nmuz=0\nzvuk=0\n",
         {{"muz", 0}, {"zvuk", 0}, {"kolvokriptonit", 5000}, {"bonus1", 3}, {"colorvsp", 3}, {"nameplayer", "Player"}}},
        {"a stored zero", "[kriptonit]\nkript=0\n", {{"kolvokriptonit", 0}, {"bonus2", 4}}},
        {"the whole file",
         "[star1]\nstar1=5\nstar2=3\nstar16=1\n[kriptonit]\nkript=1234\n[bonus1]\nbonus1=2\nbonus2=2\nbonus3=2\n"
         "[registr1]\nregistr1=0\n[registr2]\nregistr2=\"Юрий\"\n[registr3]\nregistr3=\"a@b.c\"\n[zvuk]\nmuz=1\nzvuk=0\n"
         "[color]\ncolor=6\n[obuch]\nobuch=1\n[dostup1]\ndostup1=1\n",
         {{"stepen1", 5}, {"stepen2", 3}, {"stepen16", 1}, {"stepen3", 0}, {"kolvokriptonit", 1234}, {"bonus1", 2},
          {"bonus3", 2}, {"registr", 0}, {"nameplayer", "Юрий"}, {"emailplayer", "a@b.c"}, {"zvuk", 0},
          {"colorvsp", 6}, {"obuchenie", 1}, {"dostup1", 1}}},
        {"ratings above 16 are never read", "[star1]\nstar17=4\nstar25=5\n", {{"stepen17", 0}, {"stepen25", 0}}},
        {"unreadable values fall back", "[kriptonit]\nkript=lots\n[bonus1]\nbonus1=nan\n", {{"kolvokriptonit", 5000}, {"bonus1", 3}}},
    };
    for (const Case& c : cases) {
        const auto dir = freshDir();
        writeFile(dir / "stars", c.stars);
        const auto run = play({"--save-dir", dir.string()}, "wait 2\ndump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto g = run.dumps().at(0)["globals"];
        for (const auto& [key, value] : c.expect) EXPECT_EQ(g[key], value) << c.name << ": " << key;
    }
}

TEST(Boot, TheAttemptCountersReadAtBootAreReplacedByTheMenuThatFollows)
{
    const auto dir = freshDir();
    writeFile(dir / "sav.sav", "[sav.sav]\nsav.sav=7\n");
    writeFile(dir / "sar.sar", "[sar.sar]\nsar.sar=3\n");
    const auto run = play({"--save-dir", dir.string()}, "wait 151\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.dumps()[0]["room"], "menu");
    EXPECT_EQ(run.dumps()[0]["globals"]["popitka"], 1);
    EXPECT_EQ(run.dumps()[0]["globals"]["popitka1"], 25);
}

TEST(Boot, StartingOnAScreenUsesTheProfileTheBootWouldLeaveThenTheSets)
{
    const auto dir = freshDir();
    writeFile(dir / "stars", "[kriptonit]\nkript=77\n[zvuk]\nzvuk=0\n");
    const auto run = play({"--save-dir", dir.string(), "--start", "menu", "--set", "zvuk=1", "--set",
                           "nameplayer=Ann Lee"},
                          "dump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto g = run.dumps()[0]["globals"];
    EXPECT_EQ(run.dumps()[0]["room"], "menu");
    EXPECT_EQ(g["kolvokriptonit"], 77);
    EXPECT_EQ(g["zvuk"], 1);
    EXPECT_EQ(g["nameplayer"], "Ann Lee");
    EXPECT_EQ(g["bonus1"], 3);
}

TEST(Boot, TheBigCoverContinuesTheSplashOnceThenShowsTheLoadingPicture)
{
    // The menu carries the big cover: right after the boot it shows the splash picture
    // and, once it has run its 40 frames, later covers show the loading picture.
    const auto run = play({"--save-dir", freshDir().string()}, "wait 152\ndump\nwait 40\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    const auto cover = testsupport::entityOf(dumps[0], "loadingbig");
    EXPECT_EQ(cover["look"], "zastavka");
    EXPECT_EQ(cover["depth"], -8);
    EXPECT_TRUE(testsupport::entitiesOf(dumps[1], "loadingbig").empty());
    EXPECT_EQ(dumps[1]["globals"]["zast"], 2);
}

}  // namespace
