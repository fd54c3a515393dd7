// The tutorial's flight through the real game: the side press at the asteroid, the
// 500 frames to the bonus bar, the shield button, the ship from any step, the end of
// the tutorial and its save, the limits that keep the astronaut in the field, and the
// hazards the script sends.
#include "tutorial/tutorial_run.hpp"

#include <cmath>

using namespace tutorialtest;
using testsupport::entitiesOf;
using testsupport::entityOf;
using testsupport::readFile;

namespace {

std::size_t hazardsOf(const json& dump)
{
    std::size_t n = 0;
    for (const auto& e : dump["entities"])
        if (e.contains("number")) ++n;
    return n;
}

TEST(TutorialFlight, SidePressNeedsToBeLevelWithTheAstronautAndWellAside)
{
    // The astronaut stands at the view point (300, 600).
    const struct {
        double dx, dy;
        bool accepted;
    } cases[] = {
        {150, 0, true},   {-150, 0, true}, {101, 0, true},    {-101, 99, true},   {150, -99, true}, {100, 0, false},
        {-100, 0, false}, {50, 0, false},  {150, 100, false}, {150, -100, false}, {0, 300, false},  {-250, 150, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        const std::string press = "tap " + std::to_string(300 + c.dx) + " " + std::to_string(600 + c.dy) + "\n";
        const auto run = tutorial().play(std::string(kToStep5) + kToStep65 + "dump\n" + press + "dump\n");
        const auto& d = run.dumps();
        ASSERT_EQ(d.size(), 2u);
        ASSERT_EQ(step(d[0]), 6.5);
        const json a = entityOf(d[1], "astronavt1");
        if (!c.accepted) {
            EXPECT_EQ(step(d[1]), 6.5);
            EXPECT_EQ(a["fields"]["etapp"], 3);
            EXPECT_EQ(a["fields"]["klick"], 1);
            EXPECT_EQ(a["x"], 300);
            EXPECT_EQ(a["y"], 700);
            EXPECT_EQ(d[1]["globals"]["zamedl"], 300);
            EXPECT_EQ(countOf(d[1], "palets") + countOf(d[1], "palets1"), 2u);
            continue;
        }
        // The flight goes on and the same press jets the astronaut away from it.
        EXPECT_EQ(step(d[1]), 6.8);
        EXPECT_EQ(a["fields"]["etapp"], 5);
        EXPECT_EQ(a["timers"][4], 500);
        EXPECT_EQ(a["fields"]["klick"], 2);
        EXPECT_EQ(a["fields"]["a"], 1);
        EXPECT_EQ(a["fields"]["rasst"], 97);
        const double d0 = std::hypot(c.dx, c.dy);
        EXPECT_NEAR(num(a["x"]), 300 - 9 * c.dx / d0, 1e-9);
        EXPECT_NEAR(num(a["y"]), 700 - 9 * c.dy / d0, 1e-9);
        EXPECT_EQ(d[1]["globals"]["zamedl"], 1);
        EXPECT_EQ(countOf(d[1], "palets") + countOf(d[1], "palets1"), 0u);
        EXPECT_EQ(countOf(d[1], "vspishka"), 1u);
        const json script = entityOf(d[1], "controller2obuchenie");
        EXPECT_EQ(script["fields"]["etapp"], 3);
        EXPECT_EQ(script["timers"][0], 100);
    }
}

// One player's way from the side press to the menu, checked at every stage.
TEST(TutorialFlight, FromTheSidePressThroughTheShieldAndTheShipToTheMenu)
{
    const auto dir = testsupport::freshDir();
    Tutorial t = tutorial({"bonus1=7", "bonus2=8", "bonus3=9"});
    t.saveDir = dir.string();
    std::string s = std::string(kToStep5) + kToStep65 + "tap 450 600\n" + "dump\n";  // [0] frame P
    s += "wait 9\ntap 220 1105\ndump\nwait 1\n";                   // [1] P+10: the shield button before its step
    s += "tap 370 1105\nwait 1\ntap 520 1105\ndump\nwait 1\n";     // [2] the explosion and the slow-down
    s += "wait 84\ndump\nwait 1\ndump\n";                          // [3] P+99, [4] P+100: the stream's first
    s += "wait 394\ntap 300 100\nwait 4\ndump\n";                  // [5] P+499: a jet five steps old
    s += "wait 1\ndump\ndraws\nwait 9\ndump\n";                    // [6] P+500 step 7, [7] P+509 still frozen
    s += "tap 520 1105\ndump\nwait 1\n";                           // [8] the slow-down at step 7
    s += "tap 220 1105\ndump\ndraws\nwait 1\n";                    // [9] P+512 the shield: step 7.5, the jet resumes
    s += "wait 3\ndump\nwait 1\ndump\n";                           // [10] P+516, [11] P+517: the shield running
    s += "tap 220 1105\ndump\nwait 1\n";                           // [12] a second press
    s += "poke astronavt1 y -2950\nwait 1\ndump\nwait 2\ndump\n";  // [13] the ship, [14] its button
    s += "tap 435 500\ndump\n";                                    // [15] pressed: still the tutorial
    s += "wait 1\ndump\n";                                         // [16] released: the menu
    const auto run = t.play(s);
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 17u);

    EXPECT_EQ(step(d[0]), 6.8);
    const double p = num(d[0]["frame"]);
    // Before step 7 the shield button does nothing.
    EXPECT_EQ(step(d[1]), 6.8);
    EXPECT_EQ(d[1]["globals"]["bonus1"], 1);
    EXPECT_EQ(d[1]["globals"]["bon"], 0);
    EXPECT_EQ(countOf(d[1], "shit1"), 0u);
    // Explosion and slow-down have no stock in the tutorial and show themselves unavailable.
    EXPECT_EQ(d[2]["globals"]["bon"], 0);
    EXPECT_EQ(d[2]["globals"]["zamedl"], 1);
    EXPECT_EQ(d[2]["globals"]["bonus2"], 0);
    EXPECT_EQ(d[2]["globals"]["bonus3"], 0);
    EXPECT_EQ(entityOf(d[2], "bon2")["look"], "bon2minchbspr");
    EXPECT_EQ(entityOf(d[2], "bon3")["look"], "bon3minchbspr");
    EXPECT_EQ(entityOf(d[2], "bon1obuch")["look"], "bon1minspr");

    // The stream starts 100 frames after the side press, from the spawn point.
    ASSERT_EQ(d[3]["frame"], p + 99);
    EXPECT_EQ(hazardsOf(d[3]), 0u);
    ASSERT_EQ(hazardsOf(d[4]), 1u);
    for (const auto& e : d[4]["entities"]) {
        if (!e.contains("number")) continue;
        const int n = e["number"];
        EXPECT_TRUE(n == 109 || n == 111 || n == 112 || n == 113 || n == 121 || n == 122) << n;
        EXPECT_EQ(e["depth"], -3);
    }
    const json spawn = entityOf(d[4], "controller2obuchenie");
    const int next = spawn["timers"][0];
    EXPECT_TRUE(next == 20 || next == 40 || next == 60) << next;

    // 500 frames after the side press: the bonus bar, frozen with a jet in progress.
    ASSERT_EQ(d[5]["frame"], p + 499);
    EXPECT_EQ(step(d[5]), 6.8);
    const json jetting = entityOf(d[5], "astronavt1");
    EXPECT_EQ(jetting["fields"]["a"], 1);
    EXPECT_NEAR(num(jetting["fields"]["rasst"]), 85, 1e-9);
    EXPECT_GE(num(jetting["fields"]["hp"]), 1);
    EXPECT_EQ(step(d[6]), 7);
    EXPECT_EQ(d[6]["globals"]["zamedl"], 300);
    for (const json* f : {&d[6], &d[7], &d[8]}) {
        const json a = entityOf(*f, "astronavt1");
        EXPECT_EQ(a["fields"]["etapp"], 3);
        EXPECT_EQ(a["fields"]["a"], 1);
        EXPECT_NEAR(num(a["fields"]["rasst"]), 85, 1e-9) << "the jet waits";
        EXPECT_NEAR(num(a["fields"]["rivok"]), 7.5, 1e-9);
        EXPECT_EQ(a["x"], jetting["x"]);
        EXPECT_EQ(a["y"], jetting["y"]);
    }
    EXPECT_EQ(d[8]["globals"]["bon"], 0);
    EXPECT_EQ(step(d[8]), 7);

    // The shield: the flight resumes with the jet where it stopped.
    EXPECT_EQ(step(d[9]), 7.5);
    EXPECT_EQ(d[9]["globals"]["bonus1"], 0);
    EXPECT_EQ(d[9]["globals"]["bon"], 1);
    EXPECT_EQ(d[9]["globals"]["zamedl"], 1);
    const json resumed = entityOf(d[9], "astronavt1");
    EXPECT_EQ(resumed["fields"]["etapp"], 5);
    EXPECT_NEAR(num(resumed["fields"]["rasst"]), 82, 1e-9);
    EXPECT_NEAR(num(resumed["fields"]["rivok"]), 7.2, 1e-9);
    EXPECT_EQ(resumed["fields"]["sshit"], 1);
    EXPECT_EQ(countOf(d[9], "shit1"), 1u);
    const json button = entityOf(d[9], "bon1obuch");
    EXPECT_EQ(button["timers"][0], 700);
    EXPECT_EQ(button["timers"][1], 5);
    EXPECT_EQ(d[10]["globals"]["bon"], 1);
    EXPECT_EQ(d[11]["globals"]["bon"], 1.5);
    // Only the marker under the ship, no text.
    bool marker = false;
    for (const auto& c : run.draws().at(1)["draws"]) {
        if (c["type"] == "sprite" && c["look"] == "sprite214") {
            marker = true;
            EXPECT_EQ(c["x"], 300);
            EXPECT_EQ(c["y"], -2900);
        }
        if (c["type"] == "text") {
            EXPECT_NE(c["font"], "font41") << c["text"];
        }
        if (c["type"] == "sprite") {
            EXPECT_FALSE(c["look"].get<std::string>().starts_with("shag"));
        }
    }
    EXPECT_TRUE(marker);
    // A second press does nothing.
    EXPECT_EQ(step(d[12]), 7.5);
    EXPECT_EQ(d[12]["globals"]["bon"], 1.5);
    EXPECT_EQ(d[12]["globals"]["bonus1"], 0);
    EXPECT_EQ(entityOf(d[12], "bon1obuch")["timers"][0], 700 - 6);

    // The ship: step 8, frozen, its button beside the view centre.
    EXPECT_EQ(step(d[13]), 8);
    EXPECT_EQ(d[13]["globals"]["zamedl"], 300);
    const json docked = entityOf(d[13], "astronavt1");
    EXPECT_EQ(docked["fields"]["etapp"], 3);
    EXPECT_EQ(docked["fields"]["skor"], 0);
    const json cam = entityOf(d[14], "objCamera");
    const json next8 = entityOf(d[14], "dalee");
    EXPECT_NEAR(num(next8["x"]), num(cam["x"]) + 135, 1e-9);
    EXPECT_NEAR(num(next8["y"]), num(cam["y"]) - 100, 1e-9);

    // The end writes the tutorial's keys only.
    EXPECT_EQ(d[15]["room"], "roomobuchenie");
    EXPECT_EQ(d[16]["room"], "menu");
    const json& g = d[16]["globals"];
    EXPECT_EQ(g["obuchenie"], 1);
    EXPECT_EQ(g["dostup1"], 1);
    EXPECT_EQ(g["bonus1"], 2);
    EXPECT_EQ(g["bonus2"], 2);
    EXPECT_EQ(g["bonus3"], 2);
    EXPECT_EQ(g["zamedl"], 1);
    const std::string stars = readFile(dir / "stars");
    for (const char* key : {"bonus1=2", "bonus2=2", "bonus3=2", "[obuch]", "obuch=1", "[dostup1]", "dostup1=1"})
        EXPECT_NE(stars.find(key), std::string::npos) << key << "\n" << stars;
    for (const char* key : {"kript", "star1", "zvuk", "color", "registr"})
        EXPECT_EQ(stars.find(key), std::string::npos) << key << "\n" << stars;
}

TEST(TutorialFlight, ShipEndsTheFlightFromAnyStepFromFiveOn)
{
    // At 5.5 (flying), at 6.5 (frozen at the asteroid) and at 6.8 (after the side press).
    const struct {
        const char* name;
        std::string to;
    } cases[] = {
        {"5.5", std::string(kToStep5) + kFirstJet + "wait 5\n"},
        {"6.5", std::string(kToStep5) + kToStep65},
        {"6.8", std::string(kToStep5) + kToStep65 + "tap 450 600\nwait 5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = tutorial().play(c.to + "poke astronavt1 y -2950\nwait 1\ndump\nwait 2\ndump\n");
        const auto& d = run.dumps();
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(step(d[0]), 8);
        EXPECT_EQ(d[0]["globals"]["zamedl"], 300);
        EXPECT_EQ(entityOf(d[0], "astronavt1")["fields"]["etapp"], 3);
        EXPECT_EQ(step(d[1]), 8);
        EXPECT_EQ(countOf(d[1], "dalee"), 1u);
        EXPECT_EQ(d[1]["room"], "roomobuchenie");
    }
}

TEST(TutorialFlight, BonusBarTimerAfterTheShipLeavesStepEightStanding)
{
    // The ship reached 5 frames after the side press: the 500-frame timer still fires,
    // sets step 7 with its freeze, and the ship, still touching, sets step 8 again in the
    // same frame; the button of step 8 stays and ends the tutorial.
    const auto run = tutorial().play(std::string(kToStep5) + kToStep65 + "tap 450 600\ndump\nwait 4\n" +
                                     "poke astronavt1 y -2950\nwait 1\ndump\nwait 494\ndump\nwait 1\ndump\n" +
                                     "tap 435 500\nwait 1\ndump\n");
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 5u);
    const double p = num(d[0]["frame"]);
    EXPECT_EQ(step(d[1]), 8);
    EXPECT_EQ(entityOf(d[2], "astronavt1")["timers"][4], 1);
    ASSERT_EQ(d[3]["frame"], p + 500);
    EXPECT_EQ(entityOf(d[3], "astronavt1")["timers"][4], -1);
    EXPECT_EQ(step(d[3]), 8);
    EXPECT_EQ(d[3]["globals"]["zamedl"], 300);
    EXPECT_EQ(countOf(d[3], "dalee"), 1u);
    EXPECT_EQ(d[4]["room"], "menu");
    EXPECT_EQ(d[4]["globals"]["obuchenie"], 1);
}

TEST(TutorialFlight, AsteroidThatMissesLeavesStepFiveAndAHalfAndTheShipStillEndsIt)
{
    // The asteroid is sent far aside: no freeze, no second asteroid, no hazard stream.
    const auto run = tutorial().play(std::string(kToStep5) + kFirstJet + "wait 200\n" +
                                     "poke asteroid1obuch x -300\nwait 400\ndump\n" +
                                     "poke astronavt1 y -2950\nwait 3\ndump\ntap 435 500\nwait 1\ndump\n");
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(step(d[0]), 5.5);
    EXPECT_EQ(entityOf(d[0], "astronavt1")["fields"]["etapp"], 2);
    EXPECT_EQ(hazardsOf(d[0]), 0u);
    EXPECT_LE(countOf(d[0], "asteroid1obuch"), 1u);
    EXPECT_EQ(entityOf(d[0], "controller2obuchenie")["timers"][0], -1);
    EXPECT_EQ(step(d[1]), 8);
    EXPECT_EQ(d[2]["room"], "menu");
}

TEST(TutorialFlight, AstronautIsHeldBetweenTheShipAndTheBlackHoleAndAtTheSides)
{
    const struct {
        const char* name;
        const char* poke;
        double x, y;  // where it is held after the frame; NAN for unchanged
        const char* warning;
    } cases[] = {
        {"above the ship", "poke astronavt1 y -5000\n", 300, -3010, nullptr},
        {"below the hole", "poke astronavt1 y 2000\n", 300, 1300, nullptr},
        {"left", "poke astronavt1 x -700\n", -481, NAN, "alarmL1"},
        {"right", "poke astronavt1 x 1500\n", 1121, NAN, "alarmR1"},
    };
    const std::string hover = "poke astronavt1 a 1\npoke astronavt1 rasst 0\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = tutorial().play(std::string(kToStep5) + kFirstJet + "wait 40\n" + hover + c.poke +
                                         "wait 1\ndump\nwait 200\ndump\ndraws\n");
        const auto& d = run.dumps();
        ASSERT_EQ(d.size(), 2u);
        for (const json& dump : d) {
            const bool settled = &dump != &d[0];  // the warning has run its own frame
            const json a = entityOf(dump, "astronavt1");
            EXPECT_EQ(a["x"], c.x);
            if (!std::isnan(c.y)) {
                EXPECT_EQ(a["y"], c.y);
            }
            EXPECT_EQ(a["fields"]["hp"], 5);
            if (c.warning) {
                EXPECT_EQ(countOf(dump, c.warning), 1u);
            }
            if (c.warning && settled) {
                const json w = entityOf(dump, c.warning);
                const json cam = entityOf(dump, "objCamera");
                EXPECT_EQ(w["x"], cam["x"]);
                EXPECT_EQ(w["y"], cam["y"]);
                EXPECT_EQ(w["depth"], -1);
            }
        }
        // No countdown anywhere.
        for (const auto& call : run.draws().at(0)["draws"])
            if (call["type"] == "text") {
                EXPECT_NE(call["font"], "font0") << call["text"];
            }
    }
    // Back inside, the warning goes.
    const auto back = tutorial().play(std::string(kToStep5) + kFirstJet + "wait 40\n" + hover +
                                      "poke astronavt1 x -700\nwait 5\npoke astronavt1 x -470\nwait 1\ndump\n");
    EXPECT_EQ(countOf(back.dumps().at(0), "alarmL1"), 0u);
}

TEST(TutorialFlight, HitPointsNeverStayBelowOneAndTheBlackHoleTakesNone)
{
    // Resting on the black hole: the fall stops there, no hit point is lost and a press
    // still jets the astronaut up.
    const auto run = tutorial().play(std::string(kToStep5) + kFirstJet +
                                     "wait 300\ndump\ntap 300 900\ndump\nwait 10\ndump\n"
                                     "poke astronavt1 hp 0\nwait 1\ndump\npoke astronavt1 hp -3\nwait 1\ndump\n");
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 5u);
    const json resting = entityOf(d[0], "astronavt1");
    EXPECT_GT(num(resting["y"]), 1400 - 190 - 1) << "touching the black hole";
    EXPECT_EQ(resting["fields"]["hp"], 5);
    EXPECT_EQ(resting["fields"]["vozroz"], 0);
    EXPECT_EQ(step(d[0]), 5.5);
    const json jet = entityOf(d[1], "astronavt1");
    EXPECT_EQ(jet["fields"]["klick"], num(resting["fields"]["klick"]) + 1);
    EXPECT_LT(num(entityOf(d[2], "astronavt1")["y"]), num(resting["y"]) - 50);
    EXPECT_EQ(entityOf(d[3], "astronavt1")["fields"]["hp"], 1);
    EXPECT_EQ(entityOf(d[4], "astronavt1")["fields"]["hp"], 1);
}

TEST(TutorialFlight, SideHazardComesOnlyAfterLevelFive)
{
    for (const char* lvl : {"lvl=0", "lvl=5", "lvl=6"}) {
        SCOPED_TRACE(lvl);
        const auto run = tutorial({lvl}).play("wait 999\ndump\nwait 1\ndump\nwait 600\ndump\n");
        const auto& d = run.dumps();
        ASSERT_EQ(d.size(), 3u);
        EXPECT_EQ(hazardsOf(d[0]), 0u);
        const bool comes = std::string(lvl) == "lvl=6";
        EXPECT_EQ(hazardsOf(d[1]), comes ? 1u : 0u);
        EXPECT_EQ(hazardsOf(d[2]), comes ? 2u : 0u);
        if (!comes) continue;
        for (const auto& e : d[1]["entities"]) {
            if (!e.contains("number")) continue;
            EXPECT_EQ(e["number"], 136);
            const json script = entityOf(d[0], "controller2obuchenie");
            const double dx = num(e["x"]) - num(script["x"]);
            EXPECT_TRUE(std::abs(dx) > 600 && std::abs(dx) < 900) << dx;
        }
        EXPECT_EQ(entityOf(d[1], "controller2obuchenie")["timers"][1], 600);
    }
}

}  // namespace
