// The bonus roulette: the menu's turning button and badge by the finished levels, the
// spin bought with a video, the wheel's six stages for every prize to the exact angle
// and frame, the prize granted once, the exit held while a prize is on its way, and
// screenshots with the won prize under the marker.
#include "shop/screen_run.hpp"

#include "platform/storage/ini_store.hpp"
#include "shop/objRuletka.hpp"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace screentest;
using testsupport::entitiesOf;
using testsupport::entityOf;

namespace {

// The hub sits at the centre of the wheel. Some scripts repeat these points as literals, such as
// press 300 960, and have to change with them.
constexpr double kHubX = 300, kHubY = 600;
constexpr double kTryX = 300, kTryY = 960;
constexpr double kExitX = 300, kExitY = 1110;

// The entries of options are a switch and its value as separate strings, such as --seed followed
// by 7, while sets takes name=value pairs.
Screen roulette(std::vector<std::string> sets = {}, std::vector<std::string> options = {})
{
    return Screen("ruletkaroom", std::move(sets), std::move(options));
}

// Buys a spin (the try button, a video shown) and starts it: the release over the hub
// happens in frame 5, the first frame the wheel turns.
const std::string kBuyAndSpin = "wait 1\n" + click(kTryX, kTryY) + click(kHubX, kHubY);
// Frame 1 is the wait, the click on the try button takes frames 2 and 3, and the click on the hub
// takes 4 and 5. Any change to the script above has to change this number too.
constexpr int kSpinFrame = 5;

// The prize of the spin a seed gives, read from the angle left after the first frame.
int prizeOfSeed(int seed)
{
    const auto run = roulette({}, {"--seed", std::to_string(seed)}).play(kBuyAndSpin + "dump\n");
    // A spin to prize k starts with 990 + 30 * k degrees to go, and the first frame takes off 15.
    // If 1065 are left, then 1065 + 15 - 990 = 90, and 90 / 30 gives prize 3.
    return static_cast<int>((num(run.dumps().at(0)["globals"]["oborot"]) + 15 - 990) / 30);
}

// A seed for each prize 1..12.
const std::map<int, int>& seedsByPrize()
{
    // Trying a seed plays a whole run, so the map is built on first use and then shared by the
    // tests.
    static const std::map<int, int> seeds = [] {
        std::map<int, int> m;
        // emplace does not overwrite, so the lowest seed of a prize is kept. The search ends once
        // 12 are found or after seed 300; a prize still missing shows in the callers' size or
        // contains checks, or makes at() throw.
        for (int seed = 1; seed <= 300 && m.size() < 12; ++seed) m.emplace(prizeOfSeed(seed), seed);
        return m;
    }();
    return seeds;
}

// The global a prize adds to, and how much it adds.
struct PrizeRow {
    const char* global;
    double amount;
};
// Indexed by prize number from 1 to 12; entry 0 only fills the unused place.
const PrizeRow kPrizes[] = {{"", 0},       {"kolvokriptonit", 300}, {"bonus1", 1}, {"kolvokriptonit", 3000},
                            {"bonus3", 2}, {"kolvokriptonit", 500}, {"bonus2", 1}, {"kolvokriptonit", 1000},
                            {"bonus1", 2}, {"kolvokriptonit", 100}, {"bonus3", 1}, {"kolvokriptonit", 2000},
                            {"bonus2", 2}};

std::string waitFor(int frames)
{
    // Nothing to wait for yields no line at all, so the script never holds a wait of zero or fewer
    // frames.
    return frames > 0 ? "wait " + std::to_string(frames) + "\n" : "";
}

TEST(Roulette, StepBandsWithTheirGapsKeepingThePreviousStep)
{
    // Pairs of degrees left and the step expected. A step of -1 marks a gap, where the wheel keeps
    // the speed it had; the values half a degree outside a gap pin down its edges. Between 1000
    // and 700, for example, a wheel that came in at 15 goes on at 15.
    const struct {
        double remaining, step;
    } cases[] = {
        {1020, 15},     {1000.5, 15},    {1000, -1},      {850, -1},     {700, -1},      {699.5, 7.5},   {300.5, 7.5},
        {300, -1},      {299.5, -1},     {299, -1},       {298.5, 3.75}, {150.5, 3.75},  {150, -1},      {149, -1},
        {148.5, 1.875}, {60.5, 1.875},   {60, -1},        {59, -1},      {58.5, 0.9375}, {30.5, 0.9375}, {30, -1},
        {29, -1},       {28.5, 0.46875}, {10.5, 0.46875}, {10, -1},      {0.46875, -1},  {0, -1},        {-3, -1},
    };
    for (const auto& c : cases) {
        // No band returns -1, so getting it back means that the previous step was passed through.
        const double previous = -1;
        EXPECT_EQ(shop::wheelStep(c.remaining, previous), c.step) << c.remaining;
    }
}

TEST(Roulette, ScreenStartsUnboughtWithItsButtonsInFrontOfTheStand)
{
    // The globals start with values as if left by an earlier spin, so the zeros below show that
    // the room resets them when it opens.
    const auto run = roulette({"rezult=1", "kruti=1", "oborot=40", "itog=1"}).play("wait 1\ndump\ndraws\n");
    const auto d = run.dumps().at(0);
    const auto& g = d["globals"];
    EXPECT_EQ(g["kruti"], 0);
    EXPECT_EQ(g["oborot"], 0);
    EXPECT_EQ(g["povorot"], 0);
    EXPECT_EQ(g["itog"], 0);
    EXPECT_EQ(g["rezult"], 0);
    EXPECT_EQ(entityOf(d, "controlrulet")["depth"], 0);
    const auto wheel = entityOf(d, "objRuletka");
    EXPECT_EQ(wheel["x"], 300);
    EXPECT_EQ(wheel["y"], 600);
    EXPECT_EQ(wheel["angle"], 0);
    EXPECT_EQ(wheel["depth"], -1);
    // The whole object is compared, so a new field on the wheel has to be added here as well.
    EXPECT_EQ(wheel["fields"], json::parse(R"({"oborot":0,"itog":0})"));
    const auto hub = entityOf(d, "gorulet");
    EXPECT_EQ(hub["x"], kHubX);
    EXPECT_EQ(hub["y"], kHubY);
    EXPECT_EQ(hub["depth"], -2);
    EXPECT_EQ(hub["look"], "ruletka3");
    EXPECT_EQ(hub["fields"]["krut"], 1);
    EXPECT_EQ(entityOf(d, "buttonpopitka")["look"], "polpopspr");
    EXPECT_EQ(entityOf(d, "buttonpopitka")["depth"], -2);
    EXPECT_EQ(entityOf(d, "exit_button1")["depth"], -2);

    const auto looks = spriteLooks(run.draws().at(0));
    ASSERT_GE(looks.size(), 5u);
    // Deeper things are drawn first: the stand's pictures come before the wheel, and the marker
    // follows the wheel so that it stays visible on top.
    EXPECT_EQ(std::vector<std::string>(looks.begin(), looks.begin() + 5),
              (std::vector<std::string>{"ruletka1", "sprramka1", "znakkriptonit", "objRuletka", "ruletkastrelka"}));
    bool balance = false;
    for (const auto& t : run.draws()[0]["draws"]) {
        // Draws in colour 0 are the black outline copies of a text and are skipped, which leaves
        // the balance itself.
        if (t["type"] != "text" || t["colour"] == 0) continue;
        EXPECT_EQ(t["text"], "5000");
        EXPECT_EQ(t["font"], "font01");
        EXPECT_EQ(t["colour"], 16382624);
        balance = true;
    }
    // Without this flag the loop would pass even if no text had been drawn.
    EXPECT_TRUE(balance);
}

TEST(Roulette, TheTryButtonBuysTheSpinOnlyWhileAVideoCanBeShown)
{
    // Dumps 0 and 1 show the try button held and released, dumps 2 and 3 the hub held and
    // released. The same script serves the runs with and without a video.
    const std::string script =
        "wait 1\npress 300 960\nwait 1\ndump\nrelease 300 960\nwait 1\ndump\n"
        "press 300 600\nwait 1\ndump\nrelease 300 600\nwait 1\ndump\n";
    // With no video to show, the same presses must change nothing: the button keeps its
    // unavailable look and the hub stays unlit in all the dumps.
    const auto without = roulette({}, {"--ads", "unavailable"}).play(script);
    for (const auto& d : without.dumps()) {
        EXPECT_EQ(d["globals"]["kruti"], 0);
        EXPECT_EQ(d["globals"]["oborot"], 0);
        EXPECT_EQ(entityOf(d, "buttonpopitka")["look"], "polpopspr2");
        EXPECT_EQ(entityOf(d, "gorulet")["look"], "ruletka3");
    }

    const auto with = roulette({"rulpop=5"}).play(script);
    const auto d = with.dumps();
    EXPECT_EQ(entityOf(d[0], "buttonpopitka")["look"], "polpopspr1");
    EXPECT_EQ(d[1]["globals"]["kruti"], 1) << "granted right after the video starts";
    // The try button removes itself once the spin is bought, so the spin cannot be bought twice.
    EXPECT_TRUE(entitiesOf(d[1], "buttonpopitka").empty());
    EXPECT_EQ(entityOf(d[1], "gorulet")["look"], "ruletka2");
    // Buying leaves the count of levels alone; the release over the hub is what uses up both the
    // count and the spin, as dump 3 shows.
    EXPECT_EQ(d[1]["globals"]["rulpop"], 5);
    EXPECT_EQ(entityOf(d[2], "gorulet")["look"], "ruletka2_1") << "lit and held";
    EXPECT_EQ(d[3]["globals"]["kruti"], 0);
    EXPECT_EQ(d[3]["globals"]["rulpop"], 0);
    EXPECT_EQ(d[3]["globals"]["povorot"], 1);
    EXPECT_EQ(entityOf(d[3], "gorulet")["look"], "ruletka3");
}

TEST(Roulette, EveryPrizeStopsTheWheelExactlyAndIsGrantedOnceTwentyFramesLater)
{
    const auto& seeds = seedsByPrize();
    ASSERT_EQ(seeds.size(), 12u);
    for (const auto& [k, seed] : seeds) {
        SCOPED_TRACE("prize " + std::to_string(k));
        // Prize 1 takes 253 frames and prize 12 takes 275. One prize further is 30 degrees more,
        // which costs two more frames at the first speed of 15.
        const int turning = 251 + 2 * k;  // frames from the release on
        // The angle runs downward from 0 and is not wrapped at 360, so prize 1 stops at -1020.
        const double stop = -(990 + 30 * k);
        // The first dump already holds one turning frame, so waiting turning - 2 more leaves
        // exactly one step to go. The later dumps stand at the stop, 19 and 20 frames after it,
        // and 60 frames after the grant.
        const std::string script = kBuyAndSpin + "dump\n" + waitFor(turning - 2) + "dump\nwait 1\ndump\n" +
                                   "wait 19\ndump\nwait 1\ndump\ndraws\nwait 60\ndump\n";
        const auto run = roulette({"rulpop=5"}, {"--seed", std::to_string(seed)}).play(script);
        const auto d = run.dumps();
        ASSERT_EQ(d.size(), 6u);
        EXPECT_EQ(d[0]["frame"], kSpinFrame);
        EXPECT_EQ(d[0]["globals"]["oborot"], 990 + 30 * k - 15);
        EXPECT_EQ(entityOf(d[0], "gorulet")["fields"]["krut"], 0);

        const auto before = entityOf(d[1], "objRuletka");
        // The steps are 15 halved up to five times, so they and their sums are exact in binary and
        // can be compared without a tolerance.
        EXPECT_EQ(num(before["angle"]), stop + 0.46875) << "one last step to go";
        EXPECT_EQ(d[1]["globals"]["itog"], 1);

        const auto stopped = entityOf(d[2], "objRuletka");
        EXPECT_EQ(d[2]["frame"], kSpinFrame + turning - 1);
        EXPECT_EQ(num(stopped["angle"]), stop);
        EXPECT_EQ(d[2]["globals"]["oborot"], 0);
        EXPECT_EQ(d[2]["globals"]["itog"], 0);
        // The prize number moves into the wheel's own field at the stop, while the global itog
        // goes back to 0; timer 0 then counts the 20 frames to the grant.
        EXPECT_EQ(stopped["fields"]["itog"], k);
        EXPECT_EQ(stopped["timers"][0], 20);

        const PrizeRow& prize = kPrizes[k];
        // The amount before the grant is read from the run itself, so the check does not depend on
        // what a new profile holds.
        const double had = num(d[0]["globals"][prize.global]);
        EXPECT_EQ(num(d[3]["globals"][prize.global]), had) << "not before the 20 frames";
        EXPECT_EQ(d[3]["globals"]["rezult"], 0);
        EXPECT_EQ(entityOf(d[3], "gorulet")["fields"]["krut"], 1) << "at rest again";
        EXPECT_EQ(num(d[4]["globals"][prize.global]), had + prize.amount);
        EXPECT_EQ(d[4]["globals"]["rezult"], 1);
        EXPECT_EQ(num(d[5]["globals"][prize.global]), had + prize.amount) << "granted once";
        EXPECT_EQ(num(entityOf(d[5], "objRuletka")["angle"]), stop);
        // A prize may touch only its own global, so the other three must still equal their values
        // from the first turning frame.
        for (const char* other : {"kolvokriptonit", "bonus1", "bonus2", "bonus3"}) {
            if (std::string(other) != prize.global) {
                EXPECT_EQ(d[5]["globals"][other], d[0]["globals"][other]) << other;
            }
        }

        std::vector<json> line;
        for (const auto& t : run.draws()[0]["draws"])
            if (t["type"] == "text" && t["text"] == "Бонус получен!") line.push_back(t);
        // The line is drawn as four outline copies and then the text itself, so index 4 is the
        // coloured one.
        ASSERT_EQ(line.size(), 5u);
        EXPECT_EQ(line[4]["font"], "font011");
        EXPECT_EQ(line[4]["colour"], 16382624);
        EXPECT_EQ(line[4]["sep"], 30);
        EXPECT_EQ(line[4]["width"], 470);
        EXPECT_GT(num(line[4]["y"]), 600 + 240) << "below the wheel";
    }
}

TEST(Roulette, TheWheelSlowsDownInSixStages)
{
    // Prize 12 has the longest way, 1350 degrees in 275 frames.
    const int k = 12;
    const auto& seeds = seedsByPrize();
    ASSERT_TRUE(seeds.contains(k));
    std::string script = kBuyAndSpin + "dump\n";
    // One dump for each turning frame: the first is already in the script, so the loop starts at
    // 1.
    for (int i = 1; i < 251 + 2 * k; ++i) script += "wait 1\ndump\n";
    const auto run = roulette({}, {"--seed", std::to_string(seeds.at(k))}).play(script);
    // The step of each frame, gathered into runs of equal steps.
    std::vector<std::pair<double, int>> stages;
    double remaining = 990 + 30 * k;
    for (const auto& d : run.dumps()) {
        // The wheel's field oborot holds the step of the frame, while the global of the same name
        // holds the degrees still to go.
        const double step = num(entityOf(d, "objRuletka")["fields"]["oborot"]);
        if (stages.empty() || stages.back().first != step) stages.push_back({step, 0});
        ++stages.back().second;
        remaining -= step;
        EXPECT_EQ(num(d["globals"]["oborot"]), remaining);
    }
    // For prize 12 the stages cover 44 * 15 = 660, then 397.5, 146.25, 88.125, 30 and 28.125
    // degrees, 1350 together. The first stage leaves 690 degrees for any prize, so only its length
    // depends on k. A speed lasts through the gap below its band: at 705 degrees left the step is
    // still 15.
    const std::vector<std::pair<double, int>> expected = {{15, 22 + 2 * (k - 1)}, {7.5, 53},    {3.75, 39}, {1.875, 47},
                                                          {0.9375, 32},           {0.46875, 60}};
    EXPECT_EQ(stages, expected);
    EXPECT_EQ(remaining, 0);
}

TEST(Roulette, OnlyTheReleaseStartsASpinAndNoSecondOneDuringIt)
{
    const auto run = roulette().play("wait 1\n" + click(kTryX, kTryY) +
                                     "press 100 300\nwait 1\nmove 300 600\nwait 1\nrelease 300 600\nwait 1\ndump\n" +
                                     "wait 10\n" + click(kHubX, kHubY) + "dump\n");
    const auto d = run.dumps();
    const double left = num(d[0]["globals"]["oborot"]);
    // The shortest spin starts at 1020, so more than 990 must be left after one frame; this holds
    // for any prize the seed gives.
    EXPECT_GT(left, 990);
    EXPECT_EQ(d[0]["globals"]["povorot"], 1);
    EXPECT_EQ(entityOf(d[0], "objRuletka")["angle"], -15);
    // Twelve frames later at 15 a frame, and no new pick.
    EXPECT_EQ(num(d[1]["globals"]["oborot"]), left - 12 * 15);
    EXPECT_EQ(entityOf(d[1], "objRuletka")["angle"], -15 * 13);
    EXPECT_EQ(d[1]["globals"]["kruti"], 0);
}

TEST(Roulette, TheExitWaitsWhileTheWheelTurnsOrItsPrizeIsOnTheWayAndSavesItAfter)
{
    const auto& seeds = seedsByPrize();
    const int k = 3;  // 3000 kryptonite
    Screen s = roulette({"rulpop=5"}, {"--seed", std::to_string(seeds.at(k))});
    // For prize 3 this is 257 frames.
    const int turning = 251 + 2 * k;
    const auto run =
        s.play(kBuyAndSpin + "wait 50\n" + click(kExitX, kExitY) + "key back\nwait 1\ndump\n" + waitFor(turning - 55) +
               "wait 5\n" + click(kExitX, kExitY) + "dump\n" + "wait 20\n" + click(kExitX, kExitY) + "dump\n");
    // The first click and the back key come while the wheel turns. Up to the next wait of 5, 1 +
    // 50 + 2 + 1 + 202 = 256 frames have turned, so the second click ends 6 frames after the stop,
    // within the 20-frame delay. The third comes after the grant.
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["room"], "ruletkaroom") << "turning";
    EXPECT_EQ(d[1]["room"], "ruletkaroom") << "prize on its way";
    EXPECT_GT(entityOf(d[1], "objRuletka")["timers"][0], 0);
    EXPECT_EQ(d[2]["room"], "menu");
    // The starting 5000 and the prize of 3000.
    EXPECT_EQ(d[2]["globals"]["kolvokriptonit"], 8000);
    EXPECT_EQ(d[2]["globals"]["rulpop"], 0);
    rt::IniStore store(s.saveDir);
    EXPECT_EQ(store.readReal("stars", "kriptonit", "kript", -1), 8000);

    // Before a spin is bought the exit works at once and the roulette stays due.
    const auto early = roulette({"rulpop=5"}).play(click(kExitX, kExitY) + "dump\n");
    EXPECT_EQ(early.dumps()[0]["room"], "menu");
    EXPECT_EQ(early.dumps()[0]["globals"]["rulpop"], 5);
    // A bought but unused spin does not hold the exit either, and the count stays at 5 because
    // only the start of a spin clears it.
    const auto bought = roulette({"rulpop=5"}).play("wait 1\n" + click(kTryX, kTryY) + "key back\nwait 1\ndump\n");
    EXPECT_EQ(bought.dumps()[0]["room"], "menu");
    EXPECT_EQ(bought.dumps()[0]["globals"]["rulpop"], 5);
}

// The wheel's sector hues, one per prize, as the art draws them.
constexpr unsigned kSectorHues[13] = {0,        0xb82828, 0x28b870, 0xb828b8, 0x70b828, 0x2828b8, 0xb87028,
                                      0x28b8b8, 0xb82870, 0x28b828, 0x7028b8, 0xb8b828, 0x2870b8};

// The prize whose hue is nearest to a pixel.
int nearestHue(int r, int g, int b)
{
    int best = 0;
    long bestDistance = 1L << 40;
    // The search starts at 1, so the unused entry 0 is never compared. On a tie the lower prize
    // number stays, as only a smaller distance replaces it.
    for (int k = 1; k <= 12; ++k) {
        const int hr = kSectorHues[k] >> 16 & 0xFF, hg = kSectorHues[k] >> 8 & 0xFF, hb = kSectorHues[k] & 0xFF;
        // Squared distance in red, green and blue; it needs no root, because only the order of the
        // distances matters.
        const long d = long(r - hr) * (r - hr) + long(g - hg) * (g - hg) + long(b - hb) * (b - hb);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

TEST(Roulette, ScreenshotsShowTheWonPrizeUnderTheMarker)
{
    const auto& seeds = seedsByPrize();
    for (int k : {1, 3, 5, 8, 12}) {
        SCOPED_TRACE("prize " + std::to_string(k));
        Screen s = roulette({}, {"--seed", std::to_string(seeds.at(k))});
        const auto png = s.saveDir / "wheel.png";
        // The longest spin ends 274 frames after the script's first part and its prize comes 20
        // later, so 300 frames are enough for any prize.
        const auto run = s.play(kBuyAndSpin + "wait 300\nshot " + png.string() + "\n");
        SDL_Surface* loaded = IMG_Load(png.string().c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // Conversion to three bytes a pixel, red first, lets the test read the pixel by plain
        // offsets whatever format the picture was loaded in.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgb, nullptr);
        // Just inside the rim, below the marker's tip, the sector's hue shows.
        const auto* p = static_cast<const unsigned char*>(rgb->pixels) + 395 * rgb->pitch + 300 * 3;
        EXPECT_EQ(nearestHue(p[0], p[1], p[2]), k) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        SDL_FreeSurface(rgb);
    }
}

TEST(RouletteButton, LivesWhileFiveLevelsAreBankedAndTheBadgeCapsTheCount)
{
    // 7 checks that the count is capped to 5, and 4.5 that a broken count just below 5 shows no
    // button.
    const struct {
        double rulpop;
        bool shown;
    } cases[] = {{0, false}, {4, false}, {5, true}, {7, true}, {4.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rulpop);
        const auto run =
            Screen("menu", {"rulpop=" + std::to_string(c.rulpop)}).play("wait 2\ndump\nwait 30\ndump\ndraws\n");
        const auto d = run.dumps();
        EXPECT_EQ(d[0]["globals"]["rulpop"], c.rulpop > 5 ? 5 : c.rulpop);
        EXPECT_EQ(entityOf(d[0], "controlbonus")["depth"], -5);
        const auto buttons = entitiesOf(d[1], "bonusbutton");
        ASSERT_EQ(buttons.size(), c.shown ? 1u : 0u);
        bool badge = false;
        for (const auto& call : run.draws()[0]["draws"]) {
            if (call.value("look", "") != "sprbonus") continue;
            badge = true;
            // The badge has to sit on the button, so a badge without a button makes at() throw and
            // fails the case.
            EXPECT_EQ(call["x"], buttons.at(0)["x"]);
            EXPECT_EQ(call["y"], buttons.at(0)["y"]);
        }
        EXPECT_EQ(badge, c.shown);
        if (!c.shown) continue;
        // Turning clockwise a degree a frame; the badge's frames advance 0.3 a frame.
        EXPECT_EQ(num(buttons[0]["angle"]) - num(entityOf(d[0], "bonusbutton")["angle"]), -30);
        EXPECT_EQ(buttons[0]["depth"], -4);
        // After 2 + 30 frames the badge has advanced 32 * 0.3 = 9.6, which wraps in its 4 frames
        // to 1.6.
        EXPECT_NEAR(num(entityOf(d[1], "controlbonus")["frame"]), std::fmod(32 * 0.3, 4), 1e-9);
    }

    // Once the count is not 5 the button removes itself; a press opens the roulette at once.
    const auto gone = Screen("menu", {"rulpop=5"}).play("wait 2\nset rulpop 4\nwait 1\ndump\n");
    EXPECT_TRUE(entitiesOf(gone.dumps()[0], "bonusbutton").empty());
    // The button's place is read from one run and pressed in a second. This works because both
    // wait the same 45 frames and so find it at the same spot.
    const auto run = Screen("menu", {"rulpop=5"}).play("wait 45\ndump\n");
    const auto b = entityOf(run.dumps()[0], "bonusbutton");
    const std::string at = std::to_string(num(b["x"])) + " " + std::to_string(num(b["y"]));
    // The script has no release, so the press alone must have opened the room.
    const auto pressed = Screen("menu", {"rulpop=5"}).play("wait 45\npress " + at + "\nwait 1\ndump\n");
    EXPECT_EQ(pressed.dumps()[0]["room"], "ruletkaroom");
}

TEST(RouletteButton, FromTheMenuASpinAndBackWithTheButtonGone)
{
    Screen s("menu", {"rulpop=7", "obuchenie=1"});
    // The wait of 320 covers the longest spin of 275 frames and the 20 to its grant, so the exit
    // is free whatever prize comes up.
    const auto run = s.play("wait 45\npress 520 185\nwait 1\nrelease 520 185\nwait 1\ndump\n" + click(kTryX, kTryY) +
                            click(kHubX, kHubY) + "wait 320\n" + click(kExitX, kExitY) + "wait 1\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(d[0]["room"], "ruletkaroom");
    EXPECT_EQ(d[1]["room"], "menu");
    EXPECT_TRUE(entitiesOf(d[1], "bonusbutton").empty());
    EXPECT_EQ(d[1]["globals"]["rulpop"], 0);
    rt::IniStore store(s.saveDir);
    // The prize is not known here, so the saved amount is compared with the one in memory instead
    // of a fixed number.
    EXPECT_EQ(store.readReal("stars", "kriptonit", "kript", -1), num(d[1]["globals"]["kolvokriptonit"]));
}

}  // namespace

// The hub before a spin is bought turns nothing, as before, and says over the wheel for
// two seconds how a spin is had; once one is bought it spins without a word.
TEST(Roulette, TheHubBeforeASpinIsBoughtSaysHowToGetOne)
{
    // Counts the draws of the hint in one draws line; 5 means that it is shown once, 0 that it is
    // not.
    const auto hint = [](const json& draws) {
        int copies = 0;
        for (const auto& d : draws["draws"])
            if (d["type"] == "text" && d["text"] == "Сначала посмотрите видео" && d["font"] == "font011") ++copies;
        return copies;
    };
    // The waits of 118 and 1 put one picture just before the hint's end and one just after it.
    const auto run = roulette({"rulpop=5"}).play("wait 1\n" + click(kHubX, kHubY) + "dump\ndraws\nwait 118\ndraws\n" +
                                                 "wait 1\ndraws\n" + click(kHubX, kHubY) + "draws\n" + kBuyAndSpin +
                                                 "dump\ndraws\n");
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["globals"]["kruti"], 0);
    EXPECT_EQ(d[0]["globals"]["oborot"], 0);
    EXPECT_EQ(d[0]["globals"]["rulpop"], 5);
    const auto& draws = run.draws();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(hint(draws[0]), 5) << "four outline copies and the text";
    EXPECT_EQ(hint(draws[1]), 5) << "the 120th frame";
    EXPECT_EQ(hint(draws[2]), 0);
    EXPECT_EQ(hint(draws[3]), 5) << "a second release asks again";
    EXPECT_GT(num(d[1]["globals"]["oborot"]), 0) << "the bought spin turns the wheel";
    // Only five frames have passed since the second hint appeared, far less than its two seconds,
    // so it was the purchase or the spin that removed it and not the time running out.
    EXPECT_EQ(hint(draws[4]), 0);
}
