// The level controller of a campaign level: its set-up, the side countdown, the
// game-over overlay it raises, and the HUD it draws.
#include "flight/room0_run.hpp"

#include <set>
#include <tuple>

using namespace flighttest;
using testsupport::entitiesOf;
using testsupport::entityOf;

namespace {

double num(const json& j) { return j.get<double>(); }

// The text calls of a frame's draws whose text is exactly this.
std::vector<json> textsOf(const json& draws, const std::string& text)
{
    std::vector<json> out;
    for (const auto& d : draws["draws"])
        if (d["type"] == "text" && d["text"] == text) out.push_back(d);
    return out;
}

// The last of five calls is the text itself over four black outline copies.
void expectOutlined(const std::vector<json>& calls, double x, double y, double colour)
{
    ASSERT_EQ(calls.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(calls[i]["colour"], 0);
    EXPECT_EQ(num(calls[4]["colour"]), colour);
    EXPECT_NEAR(num(calls[4]["x"]), x, 1e-9);
    EXPECT_NEAR(num(calls[4]["y"]), y, 1e-9);
}

// A level with no entry in the level table: no hazards fall, so only the countdown
// and the tests' pokes cost hit points.
Room0 quietLevel(std::vector<std::string> sets = {})
{
    Room0 r = room0({"lvl=0"});
    r.sets.insert(r.sets.end(), sets.begin(), sets.end());
    return r;
}

TEST(LevelController, DressesTheScreenAndPlacesTheShipAtTheLevelsHeight)
{
    const std::pair<int, double> heights[] = {{1, -2500}, {7, -5500}, {8, -6500}, {12, -14000}, {16, -21000}};
    for (const auto& [lvl, y] : heights) {
        const auto run = room0({"lvl=" + std::to_string(lvl), "schet=9"}).play("dump\nwait 1\ndraws\n");
        const auto dump = run.dumps().at(0);
        const auto ship = entityOf(dump, "korabl");
        EXPECT_EQ(ship["x"], 300);
        EXPECT_EQ(ship["y"], y) << "level " << lvl;
        EXPECT_EQ(ship["speed"], 0);
        EXPECT_EQ(dump["globals"]["schet"], 0);
        const auto c = entityOf(dump, "controller");
        EXPECT_EQ(c["fields"]["taimer"], 3);
        EXPECT_EQ(c["fields"]["c"], 1);
        EXPECT_EQ(c["depth"], -5);
        const auto first = run.draws().at(0)["draws"].at(0);
        EXPECT_EQ(first["type"], "background");
        const std::string look = first["look"];
        EXPECT_TRUE(look.size() == 6 && look.starts_with("fon20") && look[5] >= '0' && look[5] <= '8') << look;
    }
}

TEST(LevelController, BackgroundIsPickedAtRandomAmongTheNine)
{
    std::set<std::string> seen;
    for (int seed = 1; seed <= 40; ++seed) {
        Room0 r = room0();
        r.extra = {"--seed", std::to_string(seed)};
        const auto run = r.play("wait 1\ndraws\n");
        seen.insert(run.draws().at(0)["draws"].at(0)["look"].get<std::string>());
    }
    EXPECT_GE(seen.size(), 6u);
    for (const auto& s : seen) EXPECT_TRUE(s >= "fon200" && s <= "fon208") << s;
}

TEST(LevelController, LevelsOutsideTheTableHaveNoShipAndNoShipLine)
{
    for (const char* lvl : {"lvl=0", "lvl=17", "lvl=2.5"}) {
        const auto run = room0({lvl}).play("wait 1\ndraws\ndump\nwait 30\ndump\n");
        EXPECT_EQ(countOf(run.dumps().at(0), "korabl"), 0u) << lvl;
        const auto draws = run.draws().at(0);
        for (const auto& d : draws["draws"]) {
            if (d["type"] == "text") {
                EXPECT_FALSE(d["text"].get<std::string>().starts_with("до корабля")) << lvl;
            }
        }
        // The rest of the HUD stands: the hit points top right.
        EXPECT_EQ(textsOf(run.draws().at(0), "5").size(), 10u) << lvl;  // hp and bonus3's count
        EXPECT_EQ(run.dumps().at(1)["room"], "room0");
    }
}

TEST(Hud, DrawsDistancesHitPointsAndBonusCountsFromTheViewCentre)
{
    // First frame: the view centre is still (300, 600); the astronaut has fallen 1.04.
    const auto run = room0().play("wait 1\ndraws\n");
    const auto draws = run.draws().at(0);
    const auto ship = textsOf(draws, "до корабля: 320.10");  // (700 + 1.04 + 2500) / 10
    expectOutlined(ship, 20, 40, 65535);
    EXPECT_EQ(ship[4]["font"], "font01");
    EXPECT_EQ(ship[4]["halign"], "left");
    EXPECT_EQ(ship[4]["valign"], "middle");
    EXPECT_EQ(ship[4]["sep"], 30);
    EXPECT_EQ(ship[4]["width"], 480);

    const auto hole = textsOf(draws, "69.90");  // (1400 - 701.04) / 10
    expectOutlined(hole, 20, 1140, 65535);
    EXPECT_EQ(hole[4]["font"], "font01");

    const auto hp = textsOf(draws, "5");
    ASSERT_EQ(hp.size(), 10u);  // the hit points, then bonus3's count
    expectOutlined({hp.begin(), hp.begin() + 5}, 580, 40, 65535);
    EXPECT_EQ(hp[4]["font"], "font01");
    EXPECT_EQ(hp[4]["halign"], "right");

    // The counts 35 right of and below their buttons' centres, in font3.
    const std::tuple<const char*, double> counts[] = {{"3", 255}, {"4", 405}, {"5", 555}};
    for (const auto& [text, x] : counts) {
        auto calls = textsOf(draws, text);
        if (std::string(text) == "5") calls.erase(calls.begin(), calls.begin() + 5);
        expectOutlined(calls, x, 1140, 65535);
        EXPECT_EQ(calls[4]["font"], "font3");
        EXPECT_EQ(calls[4]["halign"], "center");
        EXPECT_EQ(calls[4]["sep"], 35);
        EXPECT_EQ(calls[4]["width"], 50);
    }
}

TEST(Hud, ShipDistanceShowsWholeTenthsWithoutDecimals)
{
    const std::pair<const char*, const char*> cases[] = {{"-1660", "до корабля: 84"}, {"-1655", "до корабля: 84.50"}};
    for (const auto& [y, text] : cases) {
        const auto run = room0().play(std::string(kHover) + "poke astronavt y " + y + "\nwait 1\ndraws\n");
        EXPECT_EQ(textsOf(run.draws().at(0), text).size(), 5u) << text;
    }
}

TEST(Hud, ItsNumbersChangeWhenTheirValuesDoFromOneFrameToTheNext)
{
    // The HUD keeps its texts from frame to frame: each must follow its value at once.
    const auto run = room0().play(std::string(kHover) +
                                  "poke astronavt y -1660\nwait 1\ndraws\n"
                                  "poke astronavt y -1655\npoke astronavt hp 4\nset bonus2 7\nwait 1\ndraws\n"
                                  "wait 1\ndraws\n"
                                  "poke astronavt y -1660\npoke astronavt hp 5\nset bonus2 4\nwait 1\ndraws\n");
    const std::vector<std::vector<std::string>> shown = {{"до корабля: 84", "5", "4"},
                                                         {"до корабля: 84.50", "4", "7"},
                                                         {"до корабля: 84.50", "4", "7"},
                                                         {"до корабля: 84", "5", "4"}};
    ASSERT_EQ(run.draws().size(), shown.size());
    for (std::size_t f = 0; f < shown.size(); ++f) {
        const auto& draws = run.draws().at(f);
        EXPECT_EQ(textsOf(draws, shown[f][0]).size(), 5u) << f;
        // The hit points, right-aligned, and the bonus counts in font3, bonus2's second.
        std::vector<std::string> hp, counts;
        for (const auto& d : draws["draws"]) {
            if (d["type"] != "text" || d["colour"] == 0) continue;
            if (d["font"] == "font01" && d["halign"] == "right") hp.push_back(d["text"]);
            if (d["font"] == "font3") counts.push_back(d["text"]);
        }
        EXPECT_EQ(hp, std::vector<std::string>{shown[f][1]}) << f;
        ASSERT_EQ(counts.size(), 3u) << f;
        EXPECT_EQ(counts[1], shown[f][2]) << f;
    }
}

TEST(Hud, DeadAstronautShowsZeroHitPointsAndNoBonusCounts)
{
    const auto run = room0().play("poke astronavt hp 0\nwait 2\ndraws\ndump\n");
    const auto draws = run.draws().at(0);
    const auto zero = textsOf(draws, "0");
    ASSERT_EQ(zero.size(), 5u);
    EXPECT_EQ(zero[4]["halign"], "right");
    EXPECT_TRUE(textsOf(draws, "3").empty());
    EXPECT_TRUE(textsOf(draws, "4").empty());
    bool shipLine = false;
    for (const auto& d : draws["draws"])
        if (d["type"] == "text" && d["text"].get<std::string>().starts_with("до корабля: ")) shipLine = true;
    EXPECT_TRUE(shipLine);
    for (const char* b : {"bon1", "bon2", "bon3"}) EXPECT_EQ(countOf(run.dumps().at(0), b), 0u) << b;
}

TEST(Countdown, ShowsThreeThenTwoAndResetsWhenTheAstronautComesBack)
{
    // Out at frame 1; back at frame 101; out again at frame 132.
    const auto run = room0().play(std::string(kHover) +
                                       "poke astronavt x 1200\nwait 1\ndump\ndraws\n"
                                       "wait 59\ndump\nwait 1\ndump\ndraws\n"
                                       "wait 39\npoke astronavt x 300\nwait 1\ndump\ndraws\n"
                                       "wait 30\ndump\n"
                                       "poke astronavt x 1200\nwait 1\ndump\nwait 59\ndump\nwait 1\ndump\n");
    const auto d = run.dumps();
    const auto dr = run.draws();
    auto countdown = [](const json& dump) {
        const auto c = fieldsOf(dump, "controller");
        return std::pair{c["taimer"].get<double>(), c["c"].get<double>()};
    };
    EXPECT_EQ(countdown(d[0]), std::pair(3.0, 0.0));
    EXPECT_EQ(countOf(d[0], "alarmR"), 1u);
    // The warning stands at the view centre; the countdown text beside it in red.
    const auto three = textsOf(dr[0], "3");
    ASSERT_FALSE(three.empty());
    EXPECT_EQ(three[0]["colour"], 255);
    EXPECT_EQ(three[0]["font"], "font0");
    EXPECT_EQ(three[0]["halign"], "left");
    EXPECT_EQ(three[0]["valign"], "middle");
    EXPECT_EQ(countdown(d[1]), std::pair(3.0, 0.0));
    EXPECT_EQ(countdown(d[2]), std::pair(2.0, 0.0));
    const auto two = textsOf(dr[1], "2");
    ASSERT_EQ(two.size(), 1u);  // plain, no outline
    const auto cam = entityOf(d[2], "objCamera");
    EXPECT_EQ(two[0]["x"], cam["x"]);
    EXPECT_EQ(two[0]["y"], cam["y"]);
    const auto warning = entityOf(d[2], "alarmR");
    EXPECT_EQ(warning["x"], cam["x"]);
    EXPECT_EQ(warning["y"], cam["y"]);
    // Back inside: reset, and no countdown drawn.
    EXPECT_EQ(countdown(d[3]), std::pair(3.0, 1.0));
    EXPECT_EQ(countOf(d[3], "alarmR"), 0u);
    for (const auto& call : dr[2]["draws"]) EXPECT_NE(call.value("colour", 0.0), 255) << call;
    // The tick still pending at frame 121 finds no warning and lapses.
    EXPECT_EQ(countdown(d[4]), std::pair(3.0, 1.0));
    // Out again: a full 60 frames before the first tick.
    EXPECT_EQ(countdown(d[5]), std::pair(3.0, 0.0));
    EXPECT_EQ(countdown(d[6]), std::pair(3.0, 0.0));
    EXPECT_EQ(countdown(d[7]), std::pair(2.0, 0.0));
    EXPECT_EQ(fieldsOf(d[7], "astronavt")["hp"], 5);
}

TEST(Countdown, LeftWarningCountsDownLikeTheRight)
{
    const auto run = room0().play(std::string(kHover) + "poke astronavt x -600\nwait 61\ndump\n"
                                                              "poke astronavt x -400\nwait 1\ndump\n");
    EXPECT_EQ(fieldsOf(run.dumps()[0], "controller")["taimer"], 2);
    EXPECT_EQ(countOf(run.dumps()[0], "alarmL"), 1u);
    EXPECT_EQ(fieldsOf(run.dumps()[1], "controller")["taimer"], 3);
    EXPECT_EQ(countOf(run.dumps()[1], "alarmL"), 0u);
}

TEST(Countdown, StayingOutsideKillsAfterOneHundredEightyFramesAndRaisesTheOverlay)
{
    const auto run = quietLevel({"popitka1=25"})
                         .play(std::string(kHover) + "poke astronavt x 1200\nwait 180\ndump\nwait 1\ndump\n"
                                                     "wait 1\ndump\nwait 70\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(fieldsOf(d[0], "astronavt")["hp"], 5);
    EXPECT_EQ(fieldsOf(d[0], "controller")["taimer"], 1);
    EXPECT_EQ(fieldsOf(d[1], "astronavt")["hp"], 0);
    EXPECT_EQ(fieldsOf(d[1], "controller")["taimer"], 0);
    EXPECT_EQ(countOf(d[1], "gameover"), 0u);
    EXPECT_EQ(countOf(d[1], "bon1"), 1u);
    // The frame after the death: the overlay, revive included, and no bonus buttons.
    for (const char* k : {"gameover", "button_restart", "exit_button", "button_vozr1"}) EXPECT_EQ(countOf(d[2], k), 1u) << k;
    for (const char* k : {"bon1", "bon2", "bon3"}) EXPECT_EQ(countOf(d[2], k), 0u) << k;
    // Still outside: the warning stays and the countdown is held at 0.
    EXPECT_EQ(countOf(d[3], "alarmR"), 1u);
    EXPECT_EQ(fieldsOf(d[3], "controller")["taimer"], 0);
}

}  // namespace
