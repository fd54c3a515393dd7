// The boot: the splash's defaults and its read of "stars", the counter-load screen,
// and the profile a launch ends up with.
#include "app/game_host.hpp"
#include "platform/looks.hpp"
#include "platform/storage/ini_store.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <fstream>

using testsupport::freshDir;
using testsupport::play;

namespace {

// Runs the game from a save folder prepared by each test and compares the globals, rooms and
// entities it dumps with what the boot should leave. Most tests go through play, which takes the
// launch arguments and a script of waits, touches and dumps and returns the parsed output. One
// test builds the host in process instead, because it has to change the file and the globals
// between two frames. The defaults checked in the first test are the values the later ones expect
// wherever a stored value is missing or refused.
void writeFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(Boot, FirstLaunchWithoutSavesGivesTheDefaults)
{
    const auto dir = freshDir();
    // The splash takes 150 frames and the counter load one, so after 151 the dump shows the menu
    // with the boot finished.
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
    // The dumps fall after frames 149, 150 and 151, one on each side of both room changes: an
    // off-by-one in the splash's length fails the first or the second.
    const auto run = play({"--save-dir", freshDir().string()}, "wait 1\ndraws\nwait 148\ndump\nwait 1\ndump\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    EXPECT_EQ(dumps[0]["room"], "splash");
    EXPECT_EQ(dumps[1]["room"], "counterload");
    EXPECT_EQ(dumps[2]["room"], "menu");
    // The splash draws its picture's second frame at the centre and nothing else.
    const auto draws = run.draws().at(0)["draws"];
    // Stops before draws[0] is read if the list is empty, and also proves that nothing else was
    // drawn.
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
        // Pairs of a global's name in the dump and its value; names left out are not checked.
        std::vector<std::pair<std::string, nlohmann::json>> expect;
    };
    // The keys a file lacks are checked along with those it holds. With kript=0 alone,
    // kolvokriptonit must be 0, not 5000, while bonus2 stays at its default 4: a stored zero is a
    // value, not an absence.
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
        // Two frames are enough, as the splash takes the file's values from its first frame on.
        const auto run = play({"--save-dir", dir.string()}, "wait 2\ndump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto g = run.dumps().at(0)["globals"];
        for (const auto& [key, value] : c.expect) EXPECT_EQ(g[key], value) << c.name << ": " << key;
    }
}

// The files say 7 and 3, but the dump on the menu shows 1 and 25, the values the counters have
// when no file sets them. A test of the reading itself therefore has to avoid the menu.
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
    // The file stores zvuk=0 and the argument sets 1, so the expected 1 shows that the sets come
    // after the file. There is no wait before the dump: the stored 77 and the default bonus1 of 3
    // must be in place without a splash frame being played.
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
    // Frame 152 is the first one played on the menu, so the cover is still standing.
    const auto cover = testsupport::entityOf(dumps[0], "loadingbig");
    EXPECT_EQ(cover["look"], "zastavka");
    EXPECT_EQ(cover["depth"], -8);
    // 192 frames in all, 41 of them on the menu: one more than the cover's 40.
    EXPECT_TRUE(testsupport::entitiesOf(dumps[1], "loadingbig").empty());
    // zast is 1 by default, as the first test shows, and has moved to 2 by the time the cover is
    // gone.
    EXPECT_EQ(dumps[1]["globals"]["zast"], 2);
}

// A stored value the game could never have written reads as absent: the global keeps
// its default. Each case holds the file and what the boot leaves.
TEST(Boot, StoredValuesOutsideTheirRangeReadAsTheDefault)
{
    // 40 characters, of which the first 30 are expected back. Those 30 take 56 bytes in UTF-8,
    // since each Cyrillic letter takes two, so the limit has to count characters; a cut by bytes
    // would give a shorter name or split a letter.
    const std::string nick40 = "Юрий Алексеевич Гагарин, пилот-космонавт";
    // 110 letters and a 10-character ending make 120. The cut at 100 falls inside the letters, so
    // the expected text has no @ left in it.
    const std::string email120 = std::string(110, 'a') + "@mail.ru.x";
    struct Case {
        const char* name;
        std::string stars;
        std::vector<std::pair<std::string, nlohmann::json>> expect;
    };
    // Refused numbers give the default rather than the nearest allowed value: colour 8 becomes 3,
    // not 7. Texts differ, as they are shortened and kept. Each key is judged alone, so star5=5
    // survives beside star1=6. The last case holds a valid kript=77 followed by kMaxFileSize
    // spaces; its size alone makes the whole file count as absent.
    const Case cases[] = {
        {"a byte order mark before the first section",
         "\xEF\xBB\xBF[star1]\nstar1=4\nstar2=5\n[kriptonit]\nkript=10\n",
         {{"stepen1", 4}, {"stepen2", 5}, {"kolvokriptonit", 10}}},
        {"ratings above 5, below 0, between stars, huge",
         "[star1]\nstar1=6\nstar2=-1\nstar3=2.5\nstar4=1e308\nstar5=5\nstar6=0\nstar7=3\n",
         {{"stepen1", 0}, {"stepen2", 0}, {"stepen3", 0}, {"stepen4", 0}, {"stepen5", 5}, {"stepen6", 0}, {"stepen7", 3}}},
        {"negative kryptonite", "[kriptonit]\nkript=-1e300\n", {{"kolvokriptonit", 5000}}},
        {"kryptonite just below zero", "[kriptonit]\nkript=-1\n", {{"kolvokriptonit", 5000}}},
        {"bonus counts below zero and a big one",
         "[bonus1]\nbonus1=-2\nbonus2=-0.5\nbonus3=1e300\n",
         {{"bonus1", 3}, {"bonus2", 4}, {"bonus3", 5}}},
        // Counts are whole and at most a billion, more than any play reaches.
        {"kryptonite beyond any play", "[kriptonit]\nkript=1e308\n", {{"kolvokriptonit", 5000}}},
        {"kryptonite at the most and just past it", "[kriptonit]\nkript=1000000001\n[bonus1]\nbonus1=1000000000\n",
         {{"kolvokriptonit", 5000}, {"bonus1", 1e9}}},
        {"fractional counts", "[kriptonit]\nkript=12.5\n[bonus1]\nbonus1=4294967296.5\nbonus2=2.5\nbonus3=7\n",
         {{"kolvokriptonit", 5000}, {"bonus1", 3}, {"bonus2", 4}, {"bonus3", 7}}},
        {"flags that are neither 0 nor 1",
         "[registr1]\nregistr1=2\n[zvuk]\nmuz=-1\nzvuk=0.5\n[obuch]\nobuch=2\n[dostup1]\ndostup1=-1\n",
         {{"registr", 1}, {"muz", 1}, {"zvuk", 1}, {"obuchenie", 0}, {"dostup1", 0}}},
        {"flags at their values", "[registr1]\nregistr1=0\n[zvuk]\nmuz=0\nzvuk=1\n[obuch]\nobuch=1\n",
         {{"registr", 0}, {"muz", 0}, {"zvuk", 1}, {"obuchenie", 1}}},
        {"flash colour 0", "[color]\ncolor=0\n", {{"colorvsp", 3}}},
        {"flash colour 8", "[color]\ncolor=8\n", {{"colorvsp", 3}}},
        {"flash colour 3.5", "[color]\ncolor=3.5\n", {{"colorvsp", 3}}},
        {"flash colour 7", "[color]\ncolor=7\n", {{"colorvsp", 7}}},
        {"texts longer than the registration takes",
         "[registr2]\nregistr2=\"" + nick40 + "\"\n[registr3]\nregistr3=\"" + email120 + "\"\n",
         {{"nameplayer", "Юрий Алексеевич Гагарин, пилот"}, {"emailplayer", email120.substr(0, 100)}}},
        {"a file over the size limit", "[kriptonit]\nkript=77\n" + std::string(rt::IniStore::kMaxFileSize, ' '),
         {{"kolvokriptonit", 5000}}},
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

TEST(Boot, AttemptCountersOutsideTheirRangeReadAsAbsent)
{
    struct Case {
        const char* sav;
        const char* sar;
        // Doubles, as the globals are compared as plain numbers; the expected values are whole.
        double popitka, popitka1;
    };
    // Before any file gives them a value: attempt 1, an allowance of 25.
    const Case cases[] = {{"0", "-3", 1, 25}, {"-5", "2.5", 1, 25}, {"1e400", "nan", 1, 25}, {"3", "0", 3, 0}};
    for (const Case& c : cases) {
        const auto dir = freshDir();
        writeFile(dir / "sav.sav", std::string("[sav.sav]\nsav.sav=") + c.sav + "\n");
        writeFile(dir / "sar.sar", std::string("[sar.sar]\nsar.sar=") + c.sar + "\n");
        // Starts on room1 because the menu would replace both counters and hide what was read from
        // the files.
        const auto run = play({"--save-dir", dir.string(), "--start", "room1", "--set", "lvl=1"}, "dump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto g = run.dumps().at(0)["globals"];
        EXPECT_EQ(g["popitka"], c.popitka) << c.sav;
        EXPECT_EQ(g["popitka1"], c.popitka1) << c.sar;
    }
}

// The splash takes the file's values every frame, but reads the file only once: a
// change on disk after the first frame is not seen, a global changed by hand is put
// back as a second read would.
TEST(Boot, TheSplashReadsStarsOnceAndTakesItsValuesEveryFrame)
{
    const auto dir = freshDir();
    writeFile(dir / "stars", "[kriptonit]\nkript=111\n[color]\ncolor=5\n");
    std::string error;
    auto looks = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
    ASSERT_TRUE(looks) << error;
    rt::IniStore store(dir);
    rt::Services services;
    // The services hold plain pointers to looks and store. Both are declared before the host, so
    // they are destroyed after it and outlive its use of them.
    services.looks = &*looks;
    services.storage = &store;
    app::Options options;
    app::GameHost host(options, services, 1);
    ASSERT_TRUE(host.start(&error)) << error;
    rt::PointerInput none;
    // The first step is the one that reads the file; the change on disk below must come after it
    // to prove anything.
    host.runtime().step(none);
    EXPECT_EQ(host.state().g.kolvokriptonit, 111);
    writeFile(dir / "stars", "[kriptonit]\nkript=222\n");
    host.state().g.kolvokriptonit = 5;
    host.state().g.colorvsp = 2;
    // bonus1 is not in the file, so the splash has no value to put back and the 9 must stay.
    // Falling back to the default 3 here would mean that absent keys are written every frame too.
    host.state().g.bonus1 = 9;
    // Eleven steps in all, well inside the splash's 150 frames, so the same room is still running.
    for (int f = 0; f < 10; ++f) host.runtime().step(none);
    EXPECT_EQ(host.state().g.kolvokriptonit, 111);
    EXPECT_EQ(host.state().g.colorvsp, 5);
    EXPECT_EQ(host.state().g.bonus1, 9);
}

}  // namespace

// The menu's big cover hides its buttons for 40 frames; no press or release reaches them
// meanwhile, not even one that ends after the cover, and the first frame after it the
// settings button works.
TEST(Boot, TheLoadingCoverTakesEveryTouchWhileItStands)
{
    struct Case {
        const char* name;
        const char* script;
        const char* room;
    };
    // 495, 925 lies on the settings button, and roomsetting is where a working tap leads. A touch
    // counts by where and when it began: a press after 20 frames is lost even though its release
    // comes after the 40th, and so is one that starts elsewhere on the cover and slides onto the
    // button later. Only the last case begins after the cover has gone.
    const Case cases[] = {
        {"a tap in frame 5", "wait 4\ntap 495 925\nwait 2\ndump\n", "menu"},
        {"a tap in the cover's last frames", "wait 38\ntap 495 925\nwait 2\ndump\n", "menu"},
        {"a press under the cover, released after it", "wait 20\npress 495 925\nwait 40\nrelease 495 925\nwait 2\ndump\n",
         "menu"},
        {"a press on the cover, moved and released on the button after it",
         "wait 20\npress 300 600\nwait 30\nmove 495 925\nwait 1\nrelease 495 925\nwait 2\ndump\n", "menu"},
        {"a tap once the cover has gone", "wait 40\ntap 495 925\nwait 2\ndump\n", "roomsetting"},
    };
    for (const Case& c : cases) {
        // Starting on the menu leaves out the boot, so the waits in the scripts count from the
        // cover's first frame.
        const auto run = play({"--start", "menu", "--save-dir", freshDir().string()}, c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.dumps().at(0)["room"], c.room) << c.name;
    }
}
