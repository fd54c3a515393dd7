// The hazard spawner of a campaign level and the hazards it drops: the rhythm and pool
// of every level, the side hazard from level 6, each kind number's flight, the
// slow-down divisor, the explosion state, the contacts and the removal rules.
#include "flight/room0_run.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <set>

using namespace flighttest;
using testsupport::entitiesOf;
using testsupport::entityOf;

namespace {

double num(const json& j) { return j.get<double>(); }

// Holds the astronaut at (300, 700), so the spawner hangs at (300, -600); the hazards
// also stand still under this divisor, so none leaves and none touches anything.
const std::string kStill = std::string(kHover) + "set zamedl 1000000000\n";
constexpr double kSpawnX = 300, kSpawnY = -600;

std::vector<json> hazardsIn(const json& dump)
{
    std::vector<json> out;
    for (const auto& e : dump.at("entities"))
        if (e.contains("number")) out.push_back(e);
    return out;
}

std::vector<json> numbered(const json& dump, int number)
{
    std::vector<json> out;
    for (const auto& e : hazardsIn(dump))
        if (e["number"] == number) out.push_back(e);
    return out;
}

bool near(double a, double b, double eps = 1e-3) { return std::abs(a - b) < eps; }

bool nearOneOf(double v, std::initializer_list<double> values)
{
    for (double w : values)
        if (near(v, w)) return true;
    return false;
}

struct LevelRow {
    int lvl;
    std::set<int> pool;
    std::set<int> intervals;
};

std::vector<LevelRow> levelRows()
{
    const std::vector<std::pair<std::vector<int>, std::set<int>>> added = {
        {{109, 111, 112, 113, 121, 122}, {20, 40, 60}},
        {{114}, {20, 40, 60}},
        {{123}, {10, 20, 40, 60}},
        {{115}, {10, 20, 40, 60}},
        {{124}, {10, 20, 40, 60}},
        {{116}, {5, 10, 20, 40, 60}},
        {{125}, {5, 10, 20, 40, 60}},
        {{117}, {5, 10, 20, 40, 60}},
        {{130}, {5, 10, 20, 40, 60}},
        {{118}, {5, 10, 20, 40, 60}},
        {{131}, {5, 10, 20, 45, 50}},
        {{132}, {5, 10, 20, 40, 50}},
        {{133}, {5, 10, 20, 45}},
        {{134}, {5, 10, 20, 40}},
        {{135}, {5, 10, 20, 40}},
        {{}, {5, 10, 20, 35, 40}},
    };
    std::vector<LevelRow> rows;
    std::set<int> pool;
    for (std::size_t i = 0; i < added.size(); ++i) {
        pool.insert(added[i].first.begin(), added[i].first.end());
        rows.push_back({static_cast<int>(i) + 1, pool, added[i].second});
    }
    return rows;
}

// The game's choice of family for every kind number, and what each family does.
const std::map<int, std::string> kFamilyOf = {
    {109, "asteroid1"}, {111, "asteroid1"}, {121, "asteroid1"}, {130, "asteroid1"}, {112, "asteroid5"},
    {122, "asteroid5"}, {131, "asteroid5"}, {113, "asteroid6"}, {123, "asteroid6"}, {132, "asteroid6"},
    {114, "asteroid7"}, {124, "asteroid7"}, {115, "asteroid8"}, {125, "asteroid8"}, {134, "asteroid8"},
    {116, "oskolok11"}, {117, "oskolok11"}, {118, "nlo2"},      {135, "nlo2"},      {133, "nlo1"},
    {136, "nlo1"},
};

bool inSpread(double d)
{
    const double m = std::abs(d);
    return std::abs(std::round(m / 5) * 5 - m) < 1e-9 && m >= 5 && m <= 40;
}

// Where a hazard with a 1000-frame life stood when it was made, at full speed since:
// made in a frame's timers, it has moved once in that frame and once in every frame since.
std::pair<double, double> bornAt(const json& e)
{
    const double steps = 1001 - num(e["timers"][0]);
    const double rad = num(e["direction"]) * std::numbers::pi / 180;
    return {num(e["x"]) - steps * num(e["speed"]) * std::cos(rad),
            num(e["y"]) + steps * num(e["speed"]) * std::sin(rad)};
}

// Checks one hazard that has touched nothing against its family, at full speed, with
// the astronaut held at x = 300.
void expectFlightOfFamily(const json& e)
{
    const int n = e["number"];
    SCOPED_TRACE("kind number " + std::to_string(n));
    ASSERT_TRUE(kFamilyOf.count(n));
    const std::string family = kFamilyOf.at(n);
    const auto& f = e["fields"];
    const double skor = num(f["skor"]), a = num(f["a"]), dir = num(e["direction"]);
    EXPECT_EQ(e["kind"], family);
    EXPECT_EQ(e["look"], "vrag" + std::to_string(n));
    EXPECT_EQ(e["depth"], -3);
    EXPECT_EQ(f["b"], 1);
    EXPECT_EQ(num(e["speed"]), skor);
    const bool asteroid = family.rfind("asteroid", 0) == 0;
    const bool lifetime = !asteroid || family == "asteroid8";
    if (lifetime) {
        EXPECT_GT(num(e["timers"][0]), 0);
        EXPECT_LE(num(e["timers"][0]), 1000);
    } else {
        EXPECT_EQ(e["timers"][0], -1);
    }
    if (asteroid) {
        EXPECT_TRUE(nearOneOf(skor, {2, 3, 5, 6, 7, 8})) << skor;
        EXPECT_TRUE(nearOneOf(a, {-9, -6, -3, 3, 6, 9})) << a;
        if (family == "asteroid5") {
            EXPECT_EQ(dir, 270);
        } else {
            EXPECT_TRUE(inSpread(dir - 270)) << dir;
        }
        EXPECT_EQ(e["yscale"], 1);
        return;
    }
    // Shards and UFOs are drawn along their flight and never spin.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(num(e["angle"]), dir);
    if (family == "oskolok11") {
        EXPECT_TRUE(nearOneOf(skor, {2, 3, 5, 6, 7, 8})) << skor;
        EXPECT_TRUE(inSpread(dir - 270)) << dir;
        EXPECT_EQ(e["yscale"], 1);
        return;
    }
    if (family == "nlo1") {
        EXPECT_TRUE(nearOneOf(skor, {4, 5, 6, 7, 8})) << skor;
        const double x = bornAt(e).first;
        if (x > kSpawnX + 1e-3) {
            EXPECT_TRUE(inSpread(dir - 180)) << dir << " at x " << x;
        } else if (x < kSpawnX - 1e-3) {
            EXPECT_TRUE(inSpread(dir)) << dir << " at x " << x;
        } else {
            EXPECT_EQ(dir, 0);
        }
    } else {
        EXPECT_TRUE(nearOneOf(skor, {4, 5, 6})) << skor;
        const double tilt = dir >= 90 ? dir - 180 : dir;
        EXPECT_TRUE(inSpread(tilt) && std::abs(tilt) <= 35) << dir;
    }
    // Leftward UFOs are flipped top to bottom.
    EXPECT_EQ(num(e["yscale"]), dir >= 90 ? -1 : 1) << dir;
}

TEST(Spawner, EachLevelDropsItsPoolAtItsRhythmAlongTheSpawnLine)
{
    for (const LevelRow& row : levelRows()) {
        SCOPED_TRACE("level " + std::to_string(row.lvl));
        // Frozen for the first 240 frames, so that every new hazard is the last one listed
        // (at least four come by then, the longest interval being 60); then falling,
        // watched every 100 frames, which no hazard outlives unseen.
        std::string script = kStill + dumpEach(240) + "set zamedl 1\n";
        for (int f = 340; f <= 5040; f += 100) script += "wait 100\ndump\n";
        const auto run = room0({"lvl=" + std::to_string(row.lvl)}).play(script);
        const auto dumps = run.dumps();
        ASSERT_EQ(dumps.size(), 288u);

        // The falling hazards: the first at frame 60, each next one after an interval of
        // the level's set, from the spawn line at one of the thirteen offsets.
        std::vector<int> spawnFrames;
        std::size_t before = 0;
        for (int i = 0; i < 240; ++i) {
            const auto hz = hazardsIn(dumps[i]);
            ASSERT_GE(hz.size(), before) << "frame " << i + 1;
            ASSERT_LE(hz.size(), before + 1) << "frame " << i + 1;
            if (hz.size() == before + 1) {
                spawnFrames.push_back(i + 1);
                const double dx = num(hz.back()["x"]) - kSpawnX;
                EXPECT_TRUE(near(dx, std::round(dx / 50) * 50) && std::abs(dx) <= 300.001) << dx;
                EXPECT_NEAR(num(hz.back()["y"]), kSpawnY, 1e-3);
            }
            before = hz.size();
        }
        ASSERT_GE(spawnFrames.size(), 4u);
        EXPECT_EQ(spawnFrames[0], 60);
        for (std::size_t k = 1; k < spawnFrames.size(); ++k)
            EXPECT_TRUE(row.intervals.count(spawnFrames[k] - spawnFrames[k - 1]))
                << "gap " << spawnFrames[k] - spawnFrames[k - 1] << " before frame " << spawnFrames[k];

        // Over 5000 frames every kind of the pool comes, and nothing else but the side
        // hazard, which comes from level 6 on.
        std::set<int> seen;
        bool side = false;
        for (std::size_t i = 240; i < dumps.size(); ++i)
            for (const auto& e : hazardsIn(dumps[i])) {
                const int n = e["number"];
                if (n == 136) side = true;
                else seen.insert(n);
            }
        EXPECT_EQ(seen, row.pool);
        EXPECT_EQ(side, row.lvl >= 6);
    }
}

TEST(Spawner, OutsideTheSixteenLevelsNothingFallsAndTheStreamStaysStopped)
{
    for (const char* lvl : {"lvl=0", "lvl=17"}) {
        SCOPED_TRACE(lvl);
        const auto run = room0({lvl}).play(kStill + std::string("wait 100\nset lvl 1\nwait 300\ndump\n"));
        const auto dumps = run.dumps();
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_TRUE(hazardsIn(dumps[0]).empty());
    }
}

TEST(Hazards, EveryKindNumberFliesAsItsFamily)
{
    // Level 16 has all the falling kinds; the side hazard is the aiming UFO 136.
    std::string script = kHover;
    for (int f = 100; f <= 6000; f += 100) script += "wait 100\ndump\n";
    const auto run = room0({"lvl=16"}).play(script);
    std::set<int> checked;
    for (const auto& dump : run.dumps())
        for (const auto& e : hazardsIn(dump)) {
            if (e["look"] == "vzriv") continue;
            expectFlightOfFamily(e);
            checked.insert(e["number"].get<int>());
        }
    EXPECT_EQ(checked.size(), kFamilyOf.size());
}

TEST(Spawner, TheSideHazardComesFromLevelSixAtFrameOneThousandThenEverySixHundred)
{
    // The side hazards made in a frame: those whose 1000-frame life is still whole.
    auto newSide = [](const json& dump) {
        std::vector<json> out;
        for (const auto& e : numbered(dump, 136))
            if (e["timers"][0] == 1000) out.push_back(e);
        return out;
    };
    const auto run = room0({"lvl=6"}).play(std::string(kHover) + "wait 999\ndump\nwait 1\ndump\nwait 599\ndump\n"
                                                                  "wait 1\ndump\nwait 599\ndump\nwait 1\ndump\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(numbered(d[0], 136).size(), 0u);
    for (std::size_t i : {0u, 2u, 4u}) EXPECT_TRUE(newSide(d[i]).empty()) << i;
    for (std::size_t i : {1u, 3u, 5u}) {
        ASSERT_EQ(newSide(d[i]).size(), 1u) << i;
        const auto e = newSide(d[i])[0];
        const auto [x0, y0] = bornAt(e);
        const double dx = x0 - kSpawnX, dy = y0 - kSpawnY;
        EXPECT_TRUE(nearOneOf(dx, {-800, -700, 700, 800})) << dx;
        EXPECT_TRUE(nearOneOf(dy, {700, 800, 900})) << dy;
        // It flies toward the astronaut's side.
        EXPECT_EQ(e["kind"], "nlo1");
        EXPECT_TRUE(inSpread(dx > 0 ? num(e["direction"]) - 180 : num(e["direction"])));
    }

    // The side timer runs on every level; only its hazard waits for level 6.
    const auto later = room0({"lvl=5"}).play(kStill + std::string("wait 1100\nset lvl 6\nwait 499\ndump\nwait 1\ndump\n"));
    ASSERT_EQ(later.dumps().size(), 2u);
    EXPECT_EQ(numbered(later.dumps()[0], 136).size(), 0u);
    EXPECT_EQ(numbered(later.dumps()[1], 136).size(), 1u);
}

TEST(Hazards, TheAimingUfoAtExactlyTheAstronautsXFliesStraightRightUnflipped)
{
    // Learn where the first side hazard appears, then stand the astronaut right there.
    auto scene = room0({"lvl=6"});
    scene.extra = {"--seed", "11"};
    const auto first = scene.play(std::string(kHover) + "wait 1000\ndump\n");
    ASSERT_EQ(numbered(first.dumps().at(0), 136).size(), 1u);
    const long at = std::lround(bornAt(numbered(first.dumps()[0], 136)[0]).first);

    const auto run = scene.play(std::string(kHover) + "wait 999\npoke astronavt x " + std::to_string(at) +
                                "\nwait 1\ndump\n");
    const auto hz = numbered(run.dumps().at(0), 136);
    ASSERT_EQ(hz.size(), 1u);
    EXPECT_NEAR(bornAt(hz[0]).first, static_cast<double>(at), 1e-6);
    EXPECT_EQ(hz[0]["direction"], 0);
    EXPECT_EQ(hz[0]["angle"], 0);
    EXPECT_EQ(hz[0]["yscale"], 1);
}

TEST(Hazards, TheSlowDownDivisorScalesSpeedAndSpinEveryFrame)
{
    // Level 1 drops only spinning asteroids; the first comes at frame 60.
    const auto run = room0().play(std::string(kHover) +
                                  "wait 60\npoke vragi skor 8\npoke vragi a 9\nset zamedl 10\ndump\n"
                                  "wait 1\ndump\nwait 1\ndump\nset zamedl 1\nwait 1\ndump\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 4u);
    auto moved = [&](int i) {
        const auto a = hazardsIn(d[i])[0], b = hazardsIn(d[i + 1])[0];
        return std::hypot(num(b["x"]) - num(a["x"]), num(b["y"]) - num(a["y"]));
    };
    auto turned = [&](int i) { return num(hazardsIn(d[i + 1])[0]["angle"]) - num(hazardsIn(d[i])[0]["angle"]); };
    EXPECT_NEAR(moved(0), 0.8, 1e-9);
    EXPECT_NEAR(turned(0), -0.9, 1e-9);
    EXPECT_NEAR(num(hazardsIn(d[1])[0]["speed"]), 0.8, 1e-12);
    EXPECT_NEAR(moved(1), 0.8, 1e-9);
    // Back at full speed at once.
    EXPECT_NEAR(moved(2), 8, 1e-9);
    EXPECT_NEAR(turned(2), -9, 1e-9);
}

TEST(Hazards, AHazardBornInTheExplosionStateBlowsUpAtOnceAndGoesFiveFramesAfterIt)
{
    const auto run = room0().play(std::string(kHover) + "set bon 2\nwait 60\ndump\nwait 3\ndump\nset bon 0\n" +
                                  "wait 4\ndump\nwait 1\ndump\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 4u);
    ASSERT_EQ(hazardsIn(d[0]).size(), 1u);
    const auto born = hazardsIn(d[0])[0];
    EXPECT_EQ(born["look"], "vzriv");
    EXPECT_EQ(born["fields"]["b"], 0);
    EXPECT_EQ(born["angle"], 0);
    EXPECT_EQ(born["timers"][0], 5);
    // Still blowing up three frames on, and still flying.
    const auto still = hazardsIn(d[1])[0];
    EXPECT_EQ(still["timers"][0], 5);
    EXPECT_EQ(still["angle"], 0);
    EXPECT_GT(num(still["y"]), num(born["y"]));
    // The last explosion frame was frame 63: gone at frame 68.
    ASSERT_EQ(hazardsIn(d[2]).size(), 1u);
    EXPECT_EQ(hazardsIn(d[2])[0]["timers"][0], 1);
    EXPECT_TRUE(hazardsIn(d[3]).empty());
}

TEST(Hazards, ContactBlowsUpAndRemovesTenFramesAfterTheLastTouch)
{
    // The first hazard is parked on the held astronaut for four frames, then taken away.
    const auto run = room0().play(std::string(kHover) +
                                  "wait 60\npoke vragi skor 0\npoke vragi x 300\npoke vragi y 700\n" + dumpEach(4) +
                                  "poke vragi x 5000\n" + dumpEach(10));
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 14u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(hazardsIn(d[i]).size(), 1u) << i;
        const auto h = hazardsIn(d[i])[0];
        EXPECT_EQ(h["look"], "vzriv");
        EXPECT_EQ(h["timers"][0], 10);
    }
    for (int i = 4; i < 13; ++i) {
        ASSERT_EQ(hazardsIn(d[i]).size(), 1u) << i;
        EXPECT_EQ(hazardsIn(d[i])[0]["timers"][0], 13 - i);
    }
    EXPECT_TRUE(hazardsIn(d[13]).empty());
}

TEST(Hazards, OnlyAsteroidsLeaveBelowTheView)
{
    auto scene = room0({"lvl=15"});
    scene.extra = {"--seed", "4"};
    const char* families[] = {"asteroid1", "asteroid5", "asteroid6", "asteroid7",
                              "asteroid8", "oskolok11", "nlo1",      "nlo2"};
    std::string script = std::string(kHover) + "wait 1001\n";
    for (const char* f : families) script += std::string("poke ") + f + " y 100000\n";
    script += "wait 1\ndump\n";
    const auto run = scene.play(script);
    ASSERT_EQ(run.dumps().size(), 1u) << run.err;
    const auto d = run.dumps()[0];
    for (const std::string f : families) {
        std::size_t below = 0;
        for (const auto& e : entitiesOf(d, f))
            if (num(e["y"]) > 50000) ++below;
        EXPECT_EQ(below, f.rfind("asteroid", 0) == 0 ? 0u : 1u) << f;
    }
}

TEST(Spawner, HangsAboveTheAstronautKeepsTheAllowanceAtZeroOrMoreAndShowsTheRunWhenItIsOver)
{
    const auto run = room0({"popitka=3", "popitka1=-4"})
                         .play("wait 5\ndump\ndraws\npoke astronavt klick 12\npoke astronavt sek 34\n"
                               "poke astronavt hp 0\nwait 1\ndump\ndraws\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    for (const auto& dump : d) {
        const auto hero = entityOf(dump, "astronavt"), spawner = entityOf(dump, "controller2");
        EXPECT_EQ(spawner["x"], hero["x"]);
        EXPECT_NEAR(num(spawner["y"]), num(hero["y"]) - 1300, 1e-9);
        EXPECT_EQ(spawner["depth"], -6);
        EXPECT_EQ(dump["globals"]["popitka1"], 0);
    }
    auto statLines = [](const json& draws) {
        std::vector<json> out;
        for (const auto& c : draws["draws"])
            if (c["type"] == "text" && c["colour"] == 65535 && c["sep"] == -1) out.push_back(c);
        return out;
    };
    EXPECT_TRUE(statLines(run.draws().at(0)).empty());
    const auto lines = statLines(run.draws().at(1));
    ASSERT_EQ(lines.size(), 3u);
    const auto camera = entityOf(d[1], "objCamera");
    const char* texts[] = {"кликов: 12", "секунд: 34", "попыток: 3"};
    const double above[] = {470, 370, 270};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]["text"], texts[i]);
        EXPECT_EQ(lines[i]["font"], "font01");
        EXPECT_EQ(lines[i]["halign"], "left");
        EXPECT_EQ(lines[i]["valign"], "middle");
        EXPECT_NEAR(num(lines[i]["x"]), num(camera["x"]), 1e-9);
        EXPECT_NEAR(num(lines[i]["y"]), num(camera["y"]) - above[i], 1e-9);
    }
}

}  // namespace
