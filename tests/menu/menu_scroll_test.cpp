// Scrolling between galaxies: the arrows' looks and thresholds, a scroll's 120 frames
// and 600 px for everything that travels with the map, and the unlock hint's life.
#include "menu/menu_run.hpp"

#include <cmath>
#include <map>

using namespace menutest;
using testsupport::entitiesOf;
using testsupport::entityOf;

namespace {

// Ratings that add up to the star total asked for, over planets 1 .. 16.
std::vector<std::string> starsTotal(int total, std::vector<std::string> more = {})
{
    // Fills the planets five stars at a time: 19 becomes 5, 5, 5 and 4. Sixteen planets hold 80 at
    // most, and a larger total is cut there.
    std::vector<std::string> sets = std::move(more);
    for (int n = 1; n <= 16 && total > 0; ++n) {
        const int s = std::min(total, 5);
        sets.push_back("stepen" + std::to_string(n) + "=" + std::to_string(s));
        total -= s;
    }
    return sets;
}

// The frame passes before the dump, so entry i of the result is i + 1 frames after the point where
// the script stood.
std::string dumpEach(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "wait 1\ndump\n";
    return s;
}

constexpr const char* kNext = "550 680";
constexpr const char* kPrevious = "50 680";
std::string tap(const char* at)
{
    // A tap presses in the next frame and releases in the one after, and the script goes on
    // between the two: the frame of the release belongs to whatever wait follows.
    return std::string("tap ") + at + "\n";
}

TEST(MenuScroll, TheNextArrowOpensAtEachGalaxysThresholdAndShowsTheHintBelowIt)
{
    // Each threshold is tried one star below and right at it. Galaxies 4 and 5 ask for 95 and 125,
    // more than the 80 stars sixteen planets can hold, so only the closed arrow is tried there.
    struct Case {
        int lokacia, stars;
        bool opens;
    } cases[] = {{1, 19, false}, {1, 20, true}, {2, 44, false}, {2, 45, true},
                 {3, 69, false}, {3, 70, true}, {4, 80, false}, {5, 80, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("galaxy " + std::to_string(c.lokacia) + " with " + std::to_string(c.stars) + " stars");
        const auto run = menu(starsTotal(c.stars, {"dostup1=1", "lokacia=" + std::to_string(c.lokacia)}))
                             .play("wait 3\ndump\npress " + std::string(kNext) +
                                   "\nwait 1\ndump\ndraws\nrelease 550 680\nwait 1\ndump\n");
        const auto& d = run.dumps();
        EXPECT_EQ(entityOf(d[0], "strelka1")["look"], c.opens ? "strelkaspr2" : "strelkaspr1");
        EXPECT_EQ(entityOf(d[1], "strelka1")["look"], c.opens ? "strelkaspr3" : "strelkaspr1");
        EXPECT_EQ(d[2]["globals"]["sdvig"], c.opens ? 1 : 0);
        // Taken from the dump made while the finger is still down: the hint comes with the press,
        // the scroll only with the release.
        const auto hints = entitiesOf(d[1], "podskazka");
        ASSERT_EQ(hints.size(), c.opens ? 0u : 1u);
        if (c.opens) continue;
        EXPECT_EQ(hints[0]["x"], 300);
        EXPECT_EQ(hints[0]["y"], 600);
        EXPECT_EQ(hints[0]["depth"], -8);
        const std::string needed[] = {"20", "45", "70", "95", "125"};
        const std::string text = "Чтобы открыть следующую галактику необходимо набрать " + needed[c.lokacia - 1] +
                                 " звёзд и пройти последнюю планету этой галактики";
        const auto texts = textsOf(run.draws().at(0));
        ASSERT_TRUE(hasText(texts, text, 300, 600));
        // The text is drawn several times, as outline and top copy, and the layout must be the
        // same for each; only the copy on the anchor has its colour checked.
        for (const auto& t : texts) {
            if (t["text"] != text) continue;
            EXPECT_EQ(t["font"], "font01");
            EXPECT_EQ(t["halign"], "center");
            EXPECT_EQ(t["valign"], "middle");
            EXPECT_EQ(t["sep"], 40);
            EXPECT_EQ(t["width"], 480);
            if (t["x"] == 300 && t["y"] == 600) {
                EXPECT_EQ(t["colour"], 255);
            }
        }
        const auto panel = spritesOf(run.draws().at(0), "sprtablreit1");
        ASSERT_EQ(panel.size(), 1u);
        EXPECT_EQ(panel[0]["frame"], 1);
    }
}

TEST(MenuScroll, AForwardScrollMovesTheMapSixHundredPixelsInOneHundredTwentyFramesThenChangesTheGalaxy)
{
    // Launched at frame 300 and 250, a comet of each kind is on the map when the scroll
    // starts at frame 311 (the release of a tap made at frame 310).
    const auto run = menu(starsTotal(20, {"dostup1=1"})).play("wait 309\ndump\n" + tap(kNext) + dumpEach(122));
    // Dump 0 is frame 309 and the tap's press passes undumped, so dump k from 1 on is frame 310 +
    // k. The scroll then fills dumps 1 to 120.
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 123u);
    const auto& before = d[0];
    EXPECT_EQ(before["frame"], 309);
    int moving = 0;
    for (std::size_t i = 1; i < d.size(); ++i) {
        const auto& g = d[i]["globals"];
        if (g["sdvig"] == 1) {
            ++moving;
            EXPECT_EQ(g["blok"], 1);
            EXPECT_EQ(g["nazatie"], 0);
            EXPECT_EQ(g["lokacia"], 1);
            EXPECT_EQ(entityOf(d[i], "strelka2")["look"], "strelkaspr2left") << "the way back shows open";
        }
    }
    EXPECT_EQ(moving, 120);
    EXPECT_EQ(d[1]["globals"]["sdvig"], 1) << "the scroll runs from the frame of the release";
    EXPECT_EQ(d[120]["globals"]["sdvig"], 1);
    // The arrow's timer ends it before anything moves in the 120th frame after the release.
    const auto& after = d[121];
    EXPECT_EQ(after["frame"], 431);
    EXPECT_EQ(after["globals"]["sdvig"], 0);
    EXPECT_EQ(after["globals"]["blok"], 0);
    EXPECT_EQ(after["globals"]["nazatie"], 1);
    EXPECT_EQ(after["globals"]["lokacia"], 2);
    // The offset is 600 px for each galaxy before the one in view.
    EXPECT_EQ(after["globals"]["smeshenie"], 600);

    // The planets out of view travel too, and dump 122 shows that nothing moves on after the end.
    // planeta6, for one, goes from 700 to 100.
    for (int n = 1; n <= 16; ++n) {
        const std::string kind = "planeta" + std::to_string(n);
        EXPECT_EQ(num(entityOf(after, kind)["x"]), num(entityOf(before, kind)["x"]) - 600) << kind;
        EXPECT_EQ(entityOf(d[122], kind)["x"], entityOf(after, kind)["x"]) << kind << " stays once the galaxy changed";
    }
    EXPECT_EQ(entityOf(after, "fondviz")["x"], -600);
    EXPECT_EQ(entityOf(after, "fondviz")["fields"]["rasst"], 600);
    EXPECT_EQ(entityOf(after, "fondviz")["fields"]["dviz"], 0);
    EXPECT_EQ(entityOf(after, "fonmenu")["x"], -600);
    // The planets now stand where an entry into galaxy 2 places them.
    EXPECT_EQ(entityOf(after, "planeta6")["x"], 100);

    // A comet is carried 600 px on top of its own flight (122 frames of it here).
    const auto a = entitiesOf(before, "kometa1"), b = entitiesOf(after, "kometa1");
    // One comet in each dump means that both positions belong to the same one; frames 309 to 431
    // are 122 moves of its own.
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    const double own = 122 * num(a[0]["speed"]) * std::cos(num(a[0]["direction"]) * M_PI / 180);
    EXPECT_NEAR(num(b[0]["x"]) - num(a[0]["x"]), own - 600, 1e-6);
}

TEST(MenuScroll, AScrollBackNeedsNoStarsAndTheWayBackIsOpenOnEntry)
{
    // No ratings are set, so the star total is 0. Pressed at frame 3 and released at 4, the scroll
    // covers frames 4 to 123; the second dump is its last frame and the third the one after.
    const auto run = menu({"lokacia=3"}).play("wait 2\ndump\n" + tap(kPrevious) + "wait 120\ndump\nwait 1\ndump\n");
    const auto& d = run.dumps();
    EXPECT_EQ(entityOf(d[0], "strelka2")["look"], "strelkaspr2left");
    EXPECT_EQ(d[1]["globals"]["sdvig"], 2);
    EXPECT_EQ(d[2]["globals"]["lokacia"], 2);
    EXPECT_EQ(d[2]["globals"]["sdvig"], 0);
    EXPECT_EQ(entityOf(d[2], "planeta6")["x"], 100);
    EXPECT_EQ(entityOf(d[2], "planeta11")["x"], 700);
    EXPECT_EQ(entityOf(d[2], "fonmenu")["x"], -600);
    // fondviz starts an entry at 0 and has moved 600 right, while fonmenu is placed by its galaxy
    // and came from -1200.
    EXPECT_EQ(entityOf(d[2], "fondviz")["x"], 600);

    // Back in galaxy 1 the arrow is disabled again and a tap on it does nothing.
    const auto one =
        menu({"lokacia=2"}).play("wait 2\n" + tap(kPrevious) + "wait 125\ndump\n" + tap(kPrevious) + "wait 2\ndump\n");
    EXPECT_EQ(one.dumps()[0]["globals"]["lokacia"], 1);
    EXPECT_EQ(entityOf(one.dumps()[0], "strelka2")["look"], "strelkaspr11");
    EXPECT_EQ(one.dumps()[1]["globals"]["sdvig"], 0);
    EXPECT_EQ(one.dumps()[1]["globals"]["lokacia"], 1);
}

TEST(MenuScroll, OnlyAPressAndAReleaseBothOverAnArrowScrollAndNeverDuringAScroll)
{
    // Each script waits 130 frames at its end, longer than a scroll, so lokacia shows where the
    // map came to rest: 2 when nothing was accepted, 3 after exactly one scroll.
    struct Case {
        const char* name;
        std::string script;
        double lokacia;
    } cases[] = {
        {"a press released elsewhere", "press 550 680\nwait 1\nmove 300 300\nwait 1\nrelease 300 300\nwait 130\n", 2},
        {"a press begun elsewhere", "press 300 300\nwait 1\nmove 550 680\nwait 1\nrelease 550 680\nwait 130\n", 2},
        {"a second tap forward mid-scroll", tap(kNext) + "wait 60\n" + tap(kNext) + "wait 130\n", 3},
        {"a tap back mid-scroll", tap(kNext) + "wait 60\n" + tap(kPrevious) + "wait 130\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 70 stars open the arrow of galaxy 3 as well, so a second tap wrongly taken would show as
        // galaxy 4 rather than be stopped by the stars.
        const auto d = menu(starsTotal(70, {"dostup1=1", "lokacia=2"})).play("wait 2\n" + c.script + "dump\n").dumps();
        EXPECT_EQ(d.at(0)["globals"]["lokacia"], c.lokacia);
        EXPECT_EQ(d.at(0)["globals"]["sdvig"], 0);
    }
    // Slid off, the pressed arrow shows enabled again.
    const auto run = menu(starsTotal(20)).play("wait 2\npress 550 680\nwait 1\ndump\nmove 300 300\nwait 1\ndump\n");
    EXPECT_EQ(entityOf(run.dumps()[0], "strelka1")["look"], "strelkaspr3");
    EXPECT_EQ(entityOf(run.dumps()[0], "strelka1")["fields"]["nazatie"], 1);
    EXPECT_EQ(entityOf(run.dumps()[1], "strelka1")["look"], "strelkaspr2");
    EXPECT_EQ(entityOf(run.dumps()[1], "strelka1")["fields"]["nazatie"], 0);
}

TEST(MenuScroll, AnEntryClearsAScrollLeftUnfinished)
{
    // The globals are set as they stand in the middle of a forward scroll. The entry drops the
    // scroll rather than completing it, so galaxy 2 stays in view.
    const auto d = menu({"lokacia=2", "blok=1", "sdvig=1", "nazatie=0"}).play("wait 1\ndump\n").dumps().at(0);
    EXPECT_EQ(d["globals"]["sdvig"], 0);
    EXPECT_EQ(d["globals"]["nazatie"], 1);
    EXPECT_EQ(d["globals"]["blok"], 0);
    EXPECT_EQ(d["globals"]["lokacia"], 2);
}

TEST(MenuHint, TheHintStaysOneHundredFramesThenFadesInTwentyFiveStepsAndGoesAtTheTwentySixth)
{
    // Pressed at frame 3: the panel is made then.
    const auto run = menu(starsTotal(19, {"dostup1=1"})).play("wait 2\npress 550 680\n" + dumpEach(152));
    const auto& d = run.dumps();
    std::map<int, double> alpha;
    // Keeps the alpha of each frame that has a single hint, so the first and last keys of the map
    // give the hint's life.
    for (const auto& dump : d) {
        const auto hints = entitiesOf(dump, "podskazka");
        if (hints.size() == 1) alpha[dump["frame"].get<int>()] = num(hints[0]["alpha"]);
    }
    ASSERT_FALSE(alpha.empty());
    EXPECT_EQ(alpha.begin()->first, 3);
    EXPECT_EQ(alpha.rbegin()->first, 152) << "150 frames of life: gone in frame 153";
    for (const auto& [frame, a] : alpha) {
        const int age = frame - 3;
        // One step of 0.04 every second frame from age 100 on: frame 103 is step 1, frame 150 has
        // age 147 and step 24, which leaves 0.04, and frame 151 reaches step 25 and zero.
        const int steps = age < 100 ? 0 : (age - 100) / 2 + 1;
        EXPECT_NEAR(a, std::max(0.0, 1 - 0.04 * steps), 1e-9) << "frame " << frame;
    }
    EXPECT_NEAR(alpha.at(150), 0.04, 1e-9);
    EXPECT_NEAR(alpha.at(151), 0, 1e-9) << "fully transparent for its last two frames";
    EXPECT_NEAR(alpha.at(152), 0, 1e-9);
}

TEST(MenuHint, OneHintAtATimeNoneBeforeTheTutorialAndItsTextFollowsTheGalaxyInView)
{
    // A second press while the panel fades makes no second one and does not restart it.
    const auto again =
        menu(starsTotal(19, {"dostup1=1"})).play("wait 2\n" + tap(kNext) + "wait 50\n" + tap(kNext) + "wait 1\ndump\n");
    const auto hints = entitiesOf(again.dumps().at(0), "podskazka");
    ASSERT_EQ(hints.size(), 1u);
    // Made at frame 3 and dumped at 55, after a second press at 54. A restarted timer would read
    // 99 here, not 48.
    EXPECT_EQ(hints[0]["timers"][0], 100 - 52);

    const auto before = menu(starsTotal(19)).play("wait 2\n" + tap(kNext) + "wait 1\ndump\n");
    EXPECT_EQ(entitiesOf(before.dumps().at(0), "podskazka").size(), 0u);
    EXPECT_EQ(before.dumps().at(0)["globals"]["lvl"], 0);

    // Galaxy 2 with 30 stars: the hint asks for 45; scrolled back to galaxy 1, where 30
    // is enough, only the fading panel is left.
    const auto back =
        menu(starsTotal(30, {"dostup1=1", "lokacia=2"}))
            .play("wait 2\n" + tap(kNext) + "wait 1\ndraws\n" + tap(kPrevious) + "wait 125\ndump\ndraws\n");
    // The hint is made at frame 3 and lives 150 frames, while the scroll back ends at 126, so the
    // second draws at 130 still finds the panel.
    const auto first = textsOf(back.draws().at(0));
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const json& t) {
        return t["text"].get<std::string>().find(" 45 ") != std::string::npos;
    }));
    EXPECT_EQ(back.dumps().at(0)["globals"]["lokacia"], 1);
    EXPECT_EQ(entitiesOf(back.dumps().at(0), "podskazka").size(), 1u);
    for (const auto& t : textsOf(back.draws().at(1)))
        EXPECT_EQ(t["text"].get<std::string>().find("Чтобы"), std::string::npos);
    EXPECT_EQ(spritesOf(back.draws().at(1), "sprtablreit1").size(), 1u);
}

}  // namespace
