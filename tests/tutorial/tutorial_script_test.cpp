// The tutorial's script through the real game: the welcome steps and their next button,
// the first jet, the asteroid and its freeze, the side press, the bonus bar, the ship
// and the end that marks the tutorial done.
#include "tutorial/tutorial_run.hpp"

#include <cmath>

using namespace tutorialtest;
using testsupport::entitiesOf;
using testsupport::entityOf;

namespace {

std::vector<json> textsAt(const json& draws, const std::string& text)
{
    std::vector<json> out;
    for (const auto& d : draws["draws"])
        if (d["type"] == "text" && d["text"] == text) out.push_back(d);
    return out;
}

std::vector<json> spritesOf(const json& draws, const std::string& look)
{
    std::vector<json> out;
    for (const auto& d : draws["draws"])
        if (d["type"] == "sprite" && d["look"] == look) out.push_back(d);
    return out;
}

// What each step shows, with its anchor and its next button from the view centre.
struct Shown {
    double step;
    const char* picture;
    double tx, ty;
    const char* text;
    bool dalee;
    double dx, dy;
};
const Shown kShown[] = {
    {1, "shag1", -2, -270, "Добро пожаловать в игру! Твоя задача - добраться до корабля, уворачиваясь от обломков.",
     true, 140, -155},
    {2, "shag2", -40, -420, "Здесь показано, сколько метров осталось до корабля", true, 100, -305},
    {3, "shag3", 45, -420, "Здесь указано количество жизней. Если жизни закончатся - ты проиграешь", true, 185, -310},
    {4, "shag4", -40, 390,
     "Здесь указано расстояние до чёрной дыры. Чёрная дыра постоянно затягивает астронавта. Будь осторожен: если "
     "попадешь в неё - проиграешь",
     true, 100, 240},
    {5, "shag5", 0, -425,
     "Теперь давай научимся летать. Нажимай на экран снизу, чтобы астронавт летел вверх, в противоположную сторону",
     false, 0, 0},
    {6.5, "shag6", 0, 315,
     "Отлично! А вот и первое препятствие - астероид. Нажми слева или справа от астронавта, чтобы полететь в "
     "противоположную сторону",
     false, 0, 0},
    {7, "shag7", 42, 315,
     "А здесь расположены твои бонусы. Используй их в трудных ситуациях. Приобрести их можно в магазине. Давай "
     "посмотрим как действует щит! Нажми на него",
     false, 0, 0},
    {8, "shag8", -2, -200, "Отлично! Теперь ты готов к новым победам! Удачи!", true, 135, -100},
};

// The picture centred on the view, then the text: four black copies and a white one
// in font41, centred on its anchor, wrapped at 470 with lines 30 apart.
void expectStepShown(const json& dump, const json& draws, const Shown& s)
{
    SCOPED_TRACE("step " + std::to_string(s.step));
    const json cam = entityOf(dump, "objCamera");
    const double vx = num(cam["x"]), vy = num(cam["y"]);
    const auto pictures = spritesOf(draws, s.picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_NEAR(num(pictures[0]["x"]), vx, 1e-9);
    EXPECT_NEAR(num(pictures[0]["y"]), vy, 1e-9);
    const auto texts = textsAt(draws, s.text);
    ASSERT_EQ(texts.size(), 5u);
    const double ox[] = {-1, 1, 0, 0, 0}, oy[] = {0, 0, -1, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(num(texts[i]["x"]), vx + s.tx + ox[i], 1e-9);
        EXPECT_NEAR(num(texts[i]["y"]), vy + s.ty + oy[i], 1e-9);
        EXPECT_EQ(texts[i]["colour"], i < 4 ? 0 : 16777215);
        EXPECT_EQ(texts[i]["font"], "font41");
        EXPECT_EQ(texts[i]["halign"], "center");
        EXPECT_EQ(texts[i]["valign"], "middle");
        EXPECT_EQ(texts[i]["sep"], 30);
        EXPECT_EQ(texts[i]["width"], 470);
    }
    // No other step's picture.
    for (const Shown& other : kShown)
        if (other.step != s.step) {
            EXPECT_TRUE(spritesOf(draws, other.picture).empty()) << other.picture;
        }
    if (s.dalee) {
        const json d = entityOf(dump, "dalee");
        EXPECT_NEAR(num(d["x"]), vx + s.dx, 1e-9);
        EXPECT_NEAR(num(d["y"]), vy + s.dy, 1e-9);
        EXPECT_EQ(d["depth"], -7);
    } else {
        EXPECT_EQ(countOf(dump, "dalee"), 0u);
    }
}

TEST(TutorialScript, CreationSetsTheStockAndStepZeroHoldsStillUntilFrameFifty)
{
    // A profile with its own counts: the tutorial replaces them in memory only.
    const auto run = tutorial({"bonus1=7", "bonus2=8", "bonus3=9"})
                         .play(
                             "wait 1\ndump\ntap 300 900\nwait 1\ntap 300 300\nwait 40\ndump\nwait 5\ndump\nwait "
                             "1\ndump\nwait 1\ndump\ndraws\n");
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 5u);
    const json& g = d[0]["globals"];
    EXPECT_EQ(g["shagobuch"], 0);
    EXPECT_EQ(g["bonus1"], 1);
    EXPECT_EQ(g["bonus2"], 0);
    EXPECT_EQ(g["bonus3"], 0);
    EXPECT_EQ(g["etap"], 1);
    EXPECT_EQ(g["bon"], 0);
    EXPECT_EQ(g["zamedl"], 1);
    const json script = entityOf(d[0], "controller2obuchenie");
    EXPECT_EQ(script["fields"]["etapp"], 1);
    EXPECT_EQ(script["depth"], -6);
    EXPECT_EQ(script["timers"][1], 999);
    EXPECT_EQ(script["timers"][2], 49);
    // The spawn point 1300 above the astronaut.
    EXPECT_EQ(script["x"], 300);
    EXPECT_EQ(script["y"], 700 - 1300);
    const json ship = entityOf(d[0], "korabl");
    EXPECT_EQ(ship["x"], 300);
    EXPECT_EQ(ship["y"], -3000);
    // Presses at step 0 neither move the astronaut nor count; it does not fall either.
    for (std::size_t i : {1u, 2u}) {
        const json a = entityOf(d[i], "astronavt1");
        EXPECT_EQ(a["x"], 300);
        EXPECT_EQ(a["y"], 700);
        EXPECT_EQ(a["fields"]["klick"], 0);
        EXPECT_EQ(a["fields"]["etapp"], 1);
        EXPECT_EQ(step(d[i]), 0) << d[i]["frame"];
        EXPECT_EQ(countOf(d[i], "dalee"), 0u);
        EXPECT_EQ(countOf(d[i], "vspishka"), 0u);
    }
    EXPECT_EQ(d[2]["frame"], 49);
    EXPECT_EQ(d[3]["frame"], 50);
    EXPECT_EQ(step(d[3]), 1);
    // The script makes the step's button in its frame handler of the next frame.
    EXPECT_EQ(step(d[4]), 1);
    expectStepShown(d[4], run.draws().at(0), kShown[0]);
}

TEST(TutorialScript, NextButtonWalksStepsOneToFourAndOnlyItsReleaseCounts)
{
    // Step 1: a press on the button shows its pressed look and does not advance; the
    // release does. Step 2: a press that began elsewhere, released over the button, also
    // advances. Steps 3 and 4: plain taps; presses beside the button do nothing.
    const auto run = tutorial().play(
        "wait 51\npress 440 445\nwait 1\ndump\nrelease 440 445\nwait 1\ndump\nwait 1\ndump\ndraws\n"
        "press 100 700\nwait 1\ndump\nmove 400 295\nwait 1\nrelease 400 295\nwait 1\ndump\nwait 1\ndump\ndraws\n"
        "tap 100 100\nwait 1\ndump\n"
        "tap 485 290\nwait 2\ndump\ndraws\ntap 400 880\nwait 1\ndump\ndraws\n");
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 9u);
    EXPECT_EQ(step(d[0]), 1);
    EXPECT_EQ(entityOf(d[0], "dalee")["look"], "sprdalee1");
    EXPECT_EQ(step(d[1]), 2);
    expectStepShown(d[2], run.draws().at(0), kShown[1]);
    EXPECT_EQ(step(d[3]), 2);
    EXPECT_EQ(step(d[4]), 3);
    expectStepShown(d[5], run.draws().at(1), kShown[2]);
    EXPECT_EQ(step(d[6]), 3);
    expectStepShown(d[7], run.draws().at(2), kShown[3]);
    EXPECT_EQ(step(d[8]), 5);
    // Every press so far was ignored by the astronaut.
    const json a = entityOf(d[8], "astronavt1");
    EXPECT_EQ(a["fields"]["klick"], 0);
    EXPECT_EQ(a["y"], 700);
    expectStepShown(d[8], run.draws().at(3), kShown[4]);
}

TEST(TutorialScript, StepFiveHandFollowsTheViewAndOnlyAPressAboveTheBandJets)
{
    const auto run = tutorial().play(std::string(kToStep5) + "wait 5\ndump\n" +
                                     // the bottom band: 450 below the view centre and lower
                                     "tap 300 1050\nwait 1\ndump\ntap 300 1150\nwait 1\ndump\n" + kFirstJet +
                                     "dump\nwait 1\ndump\n");
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        const json a = entityOf(d[i], "astronavt1");
        EXPECT_EQ(step(d[i]), 5);
        EXPECT_EQ(a["y"], 700) << "no fall at step 5";
        EXPECT_EQ(a["fields"]["klick"], 0);
        EXPECT_EQ(a["fields"]["etapp"], 1);
        const json hand = entityOf(d[i], "palets");
        const json cam = entityOf(d[i], "objCamera");
        EXPECT_NEAR(num(hand["x"]), num(cam["x"]), 1e-9);
        EXPECT_NEAR(num(hand["y"]), num(cam["y"]) + 300, 1e-9);
        EXPECT_EQ(hand["xscale"], 0.3);
        EXPECT_EQ(hand["yscale"], 0.3);
        EXPECT_EQ(hand["depth"], -7);
    }
    // The first jet: the stage and the first-tap flag, the step held at 5.5 at once, the
    // asteroid scheduled 200 frames on; the hand still follows.
    const json a = entityOf(d[3], "astronavt1");
    EXPECT_EQ(a["fields"]["klick"], 1);
    EXPECT_EQ(a["fields"]["etapp"], 2);
    EXPECT_EQ(a["fields"]["a"], 1);
    EXPECT_NEAR(num(a["y"]), 700 - 9, 1e-9);
    EXPECT_EQ(d[3]["globals"]["etap"], 2);
    EXPECT_EQ(step(d[3]), 5.5);
    EXPECT_EQ(countOf(d[3], "vspishka"), 1u);
    const json script = entityOf(d[3], "controller2obuchenie");
    EXPECT_EQ(script["fields"]["etapp"], 2);
    EXPECT_EQ(script["timers"][3], 200);
    EXPECT_EQ(countOf(d[4], "palets"), 1u);
}

TEST(TutorialScript, AsteroidComesTwoHundredFramesAfterTheFirstJetAndFreezesTheFlightAt150Pixels)
{
    // The astronaut hovers where the view is centred on it, so the gap is a plain
    // vertical one: its shape is a circle of radius 20, the asteroid's of radius 24.
    const std::string hover = "poke astronavt1 a 1\npoke astronavt1 rasst 0\n";
    std::string script = std::string(kToStep5) + kFirstJet + "wait 34\n" + hover +
                         "dump\nwait 165\ndump\nwait 1\ndump\n" + "poke asteroid1obuch direction 270\n" + dumpEach(120);
    const auto run = tutorial().play(script);
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 123u);
    EXPECT_EQ(countOf(d[1], "asteroid1obuch"), 0u);
    const json before = entityOf(d[1], "astronavt1");
    const json rock = entityOf(d[2], "asteroid1obuch");
    EXPECT_EQ(d[2]["frame"], num(d[0]["frame"]) - 34 + 200);
    const double dir = num(rock["direction"]);
    EXPECT_TRUE(dir == 255 || dir == 260 || dir == 265 || dir == 275 || dir == 280 || dir == 285) << dir;
    const double rad = dir * M_PI / 180;
    EXPECT_NEAR(num(rock["x"]), num(before["x"]) + 9 * std::cos(rad), 1e-9);
    EXPECT_NEAR(num(rock["y"]), num(before["y"]) - 700 - 9 * std::sin(rad), 1e-9);
    EXPECT_EQ(rock["fields"]["skor"], 9);
    EXPECT_EQ(rock["fields"]["b"], 1);
    EXPECT_EQ(rock["depth"], -3);
    const double spin = std::abs(num(rock["fields"]["a"]));
    EXPECT_TRUE(spin == 3 || spin == 6 || spin == 9) << spin;
    EXPECT_EQ(rock["speed"], 9);

    // The first dump at step 6 follows the first frame that ended less than 150 apart.
    std::size_t frozen = 0;
    for (std::size_t i = 3; i < d.size() && !frozen; ++i)
        if (step(d[i]) == 6) frozen = i;
    ASSERT_GT(frozen, 4u);
    auto gap = [&](const json& dump) {
        return (num(entityOf(dump, "astronavt1")["y"]) - 20) - (num(entityOf(dump, "asteroid1obuch")["y"]) + 24);
    };
    EXPECT_LT(gap(d[frozen - 1]), 150);
    EXPECT_GE(gap(d[frozen - 2]), 150);
    EXPECT_EQ(step(d[frozen - 1]), 5.5);
    const json a = entityOf(d[frozen], "astronavt1");
    EXPECT_EQ(a["fields"]["etapp"], 3);
    EXPECT_EQ(a["fields"]["skor"], 0);
    EXPECT_EQ(a["timers"][3], 50);
    EXPECT_EQ(d[frozen]["globals"]["zamedl"], 300);
    EXPECT_EQ(countOf(d[frozen], "palets"), 0u);
    // The asteroid crawls at 9 / 300.
    EXPECT_NEAR(num(entityOf(d[frozen + 1], "asteroid1obuch")["speed"]), 0.03, 1e-12);
    // Held at 6 for 50 frames, then the step's picture with both hands beside the view centre.
    for (std::size_t i = frozen; i < frozen + 50; ++i) EXPECT_EQ(step(d[i]), 6) << i;
    // The hands are made in that frame where the view then stands, and stay there.
    const json made = d[frozen + 50];
    EXPECT_EQ(step(made), 6.5);
    EXPECT_EQ(entityOf(made, "astronavt1")["fields"]["skor"], 0);
    const json cam = entityOf(made, "objCamera");
    for (const json& dump : {made, d[frozen + 60]}) {
        const json left = entityOf(dump, "palets");
        const json right = entityOf(dump, "palets1");
        EXPECT_NEAR(num(left["x"]), num(cam["x"]) - 170, 1e-9);
        EXPECT_NEAR(num(left["y"]), num(cam["y"]), 1e-9);
        EXPECT_NEAR(num(right["x"]), num(cam["x"]) + 170, 1e-9);
        EXPECT_NEAR(num(right["y"]), num(cam["y"]), 1e-9);
        EXPECT_EQ(right["xscale"], 0.3);
        EXPECT_EQ(left["depth"], -7);
    }
}

}  // namespace
