// The menu's living backdrop: where and when each decoration is launched, what it picks,
// how it flies and how long it lives; the floating astronaut's oval and the music.
#include "menu/menu_run.hpp"

#include <algorithm>
#include <cmath>
#include <set>

using namespace menutest;
using testsupport::entitiesOf;
using testsupport::entityOf;

namespace {

// The rules one kind of decoration must meet at its launch. lifetime is what its timer 0 holds in
// the frame it is made, and sizes are looked up exactly, so the dump must give back the very
// double of the literal.
struct Kind {
    std::set<int> numbers;
    int lifetime;
    std::set<double> sizes;
    double framePerFrame;  // the look's own rate times the kind's factor
    // Still kinds stand where they are made, comets fly 210 degrees on from the angle they are
    // drawn at, and UFOs fly along their own angle.
    enum { Still, Comet, Ufo } flight;
};

const std::map<std::string, Kind>& kinds()
{
    static const std::map<std::string, Kind> k = {
        {"kometa1", {{145}, 500, {0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}, 0.25 * 0.2, Kind::Comet}},
        {"kometa2", {{146, 141}, 500, {0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, 0.25 * 2, Kind::Comet}},
        {"star", {{147}, 80, {0.5, 0.6, 0.7}, 0.25 * 0.5, Kind::Still}},
        {"star1", {{148}, 50, {0.3, 0.4, 0.5, 0.6, 0.7}, 0.25 * 2, Kind::Still}},
        {"nlofon2", {{149}, 500, {0.09, 0.08, 0.07}, 0.1 * 2, Kind::Ufo}},
        {"nlofon3", {{150}, 500, {0.2, 0.1, 0.09, 0.08, 0.07}, 0.1 * 2, Kind::Ufo}},
    };
    return k;
}

// Compares with a tolerance because some values are worked back from a moved position, where a
// launch at -100 may come out a hair away from it.
bool oneOf(double v, std::initializer_list<double> values)
{
    return std::any_of(values.begin(), values.end(), [&](double x) { return std::abs(x - v) < 1e-9; });
}

TEST(MenuBackdrop, EachDecorationIsLaunchedByItsTimerAndFollowsItsRules)
{
    // Dump i holds frame i + 1. The longest lifetime here is 500, so whatever is launched in dumps
    // 0 to 1899 can be followed to its end.
    constexpr int kFrames = 2400;
    std::string script;
    for (int i = 0; i < kFrames; ++i) script += "wait 1\ndump\n";
    const auto run = menu().play(script);
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), static_cast<std::size_t>(kFrames));

    std::map<std::string, int> launched;
    std::set<double> rightAngles, leftAngles;
    std::set<int> firstFrames;
    int mirrored = 0, lifetimesSeen = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const int frame = d[i]["frame"];
        for (const auto& e : d[i]["entities"]) {
            const auto it = kinds().find(e["kind"]);
            if (it == kinds().end()) continue;
            const Kind& k = it->second;
            const std::string kind = e["kind"];
            SCOPED_TRACE(kind + " at frame " + std::to_string(frame));
            // Everything but the first look: made this frame, it still has its whole life.
            if (e["timers"][0] != k.lifetime) continue;
            ++launched[kind];
            firstFrames.insert(frame);
            ASSERT_TRUE(e.contains("number"));
            EXPECT_TRUE(k.numbers.contains(e["number"].get<int>()));
            EXPECT_EQ(e["depth"], -1);
            const double razmer = e["fields"]["razmer"];
            EXPECT_TRUE(k.sizes.contains(razmer)) << razmer;
            EXPECT_EQ(e["xscale"], razmer);
            EXPECT_NEAR(num(e["frame"]), k.framePerFrame, 1e-9) << "advanced once in its first frame";
            // Undoes the one move already made in the launch frame. With speed 10 in direction 0,
            // an x of -90 leads back to a launch at -100.
            const double x0 = num(e["x"]) - num(e["speed"]) * std::cos(num(e["direction"]) * M_PI / 180);
            const double angle = e["angle"], dir = e["direction"];
            if (k.flight == Kind::Still) {
                EXPECT_GE(x0, 0);
                EXPECT_LT(x0, 600);
                EXPECT_EQ(e["speed"], 0);
                EXPECT_EQ(e["yscale"], razmer);
            } else {
                const double skor = e["fields"]["skor"];
                EXPECT_TRUE(oneOf(skor, {10, 8, 7, 6, 5, 4})) << skor;
                EXPECT_EQ(e["speed"], skor);
                EXPECT_TRUE(oneOf(x0, {-100, 700})) << x0;
                const bool right = x0 > 0;
                if (k.flight == Kind::Comet) {
                    (right ? rightAngles : leftAngles).insert(angle);
                    EXPECT_TRUE(right ? oneOf(angle, {0, 210, 270}) : oneOf(angle, {180, 135, 90})) << angle;
                    // A comet's direction is folded into one turn: angle 180 gives 390, which must
                    // read 30.
                    EXPECT_NEAR(dir, std::fmod(angle + 210, 360), 1e-9);
                    EXPECT_EQ(e["yscale"], razmer);
                } else {
                    // Takes the half turn off a right-hand launch, so both sides share one list:
                    // angle 200 is a tilt of 20 and 140 one of -40.
                    const double tilt = right ? angle - 180 : angle;
                    EXPECT_TRUE(oneOf(std::abs(tilt), {5, 10, 15, 20, 25, 30, 35, 40})) << angle;
                    EXPECT_EQ(dir, angle) << "no angle is folded into 0..360";
                    // Every UFO from the right flies leftward and is mirrored upright.
                    EXPECT_EQ(num(e["yscale"]), angle >= 90 ? -razmer : razmer);
                    EXPECT_EQ(right, angle >= 90);
                    mirrored += angle >= 90;
                }
            }
            // It lives its lifetime: still there one frame before it ends, gone at it.
            const std::size_t last = i + k.lifetime - 1;
            // Too close to the end of the run to see it go. A star launched in dump i shows timer
            // 1 in dump i + 79 and must be missing from dump i + 80.
            if (last + 1 >= d.size()) continue;
            // Finds this very decoration in dump j. Others of its kind may be in flight, so both
            // the timer and the x it must have reached have to match; age + 1 moves are counted
            // because the launch frame moved it once.
            auto at = [&](std::size_t j) {
                const int age = static_cast<int>(j - i);
                for (const auto& o : entitiesOf(d[j], kind)) {
                    if (o["timers"][0] != k.lifetime - age) continue;
                    const double ex = x0 + (age + 1) * num(e["speed"]) * std::cos(dir * M_PI / 180);
                    if (std::abs(num(o["x"]) - ex) < 1e-6) return true;
                }
                return false;
            };
            EXPECT_TRUE(at(last));
            EXPECT_FALSE(at(last + 1));
            ++lifetimesSeen;
        }
    }
    // The first launches: the stars at 50 frames, kometa2 at 250, kometa1 at 300 and a
    // UFO or comet of the fourth timer at 400.
    EXPECT_TRUE(firstFrames.contains(50));
    EXPECT_EQ(*firstFrames.begin(), 50);
    for (int f : {250, 300, 400}) EXPECT_TRUE(firstFrames.contains(f)) << f;
    for (const auto& [kind, k] : kinds()) EXPECT_GT(launched[kind], 0) << kind;
    EXPECT_GT(lifetimesSeen, 20);
    EXPECT_GT(mirrored, 0);
    EXPECT_GT(rightAngles.size() + leftAngles.size(), 3u);
}

TEST(MenuBackdrop, TheSideLaunchesPickTheirRowsAndTheInsideOnesAnyPoint)
{
    // Over many seeds the first launch of each timer lands on the rows of its table.
    std::set<double> rows0, rows1;
    // A launch row is one random pick, so several seeds are played to see more than one. Frame 250
    // is the first kometa2 launch and frame 300 the first kometa1 launch; timer 500 singles out
    // the one made in that very frame.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Menu m = menu();
        m.seed = seed;
        const auto run = m.play("wait 250\ndump\nwait 50\ndump\n");
        for (const auto& e : entitiesOf(run.dumps()[0], "kometa2"))
            if (e["timers"][0] == 500)
                rows1.insert(num(e["y"]) + num(e["speed"]) * std::sin(num(e["direction"]) * M_PI / 180));
        for (const auto& e : entitiesOf(run.dumps()[1], "kometa1"))
            if (e["timers"][0] == 500)
                rows0.insert(num(e["y"]) + num(e["speed"]) * std::sin(num(e["direction"]) * M_PI / 180));
    }
    // y grows downward while directions turn counterclockwise, so adding speed * sin above undid
    // the first move. Rounding removes what the arithmetic leaves over. The two tables interleave:
    // full hundreds for kometa1, the fifties between them for kometa2.
    for (double y : rows0) EXPECT_TRUE(oneOf(std::round(y), {0, 100, 200, 300, 400, 500, 600, 700})) << y;
    for (double y : rows1) EXPECT_TRUE(oneOf(std::round(y), {150, 250, 350, 450, 550, 650, 750})) << y;
    EXPECT_GT(rows0.size(), 2u);
    EXPECT_GT(rows1.size(), 2u);
}

TEST(MenuBackdrop, UfosKeepTheirCourseDuringAScrollWhileTwinklingStarsTravelWithTheMap)
{
    std::vector<std::string> sets;
    // Four ratings of 5 make the 20 stars that open the arrow of galaxy 1.
    for (int n = 1; n <= 4; ++n) sets.push_back("stepen" + std::to_string(n) + "=5");
    // A seed whose fourth timer launches a UFO at frame 400.
    Menu m = menu(sets);
    std::string ufo;
    for (m.seed = 1; m.seed < 40 && ufo.empty(); ++m.seed) {
        const auto d = m.play("wait 400\ndump\n").dumps().at(0);
        for (const char* kind : {"nlofon2", "nlofon3"})
            if (entitiesOf(d, kind).size() == 1) ufo = kind;
    }
    // The loop steps the seed once more before it sees that a UFO was found, so this goes back to
    // the seed that gave it.
    --m.seed;
    ASSERT_FALSE(ufo.empty());
    // The tap takes a frame of its own: pressed at 401, released at 402, when the 120-frame scroll
    // begins. The dumps fall at 400, 461, 462 and 523, two in mid-scroll and the last after it,
    // which gives the 123 moves below.
    const auto run = m.play("wait 400\ndump\ntap 550 680\nwait 60\ndump\nwait 1\ndump\nwait 61\ndump\n");
    const auto& d = run.dumps();
    ASSERT_EQ(d[3]["globals"]["lokacia"], 2);
    const auto a0 = entityOf(d[0], ufo), a1 = entityOf(d[3], ufo);
    const double own = 123 * num(a0["speed"]) * std::cos(num(a0["direction"]) * M_PI / 180);
    EXPECT_NEAR(num(a1["x"]) - num(a0["x"]), own, 1e-6) << "not carried by the scroll";

    // Mid-scroll every twinkling star moves 5 px a frame with the map.
    int stars = 0;
    for (const char* kind : {"star", "star1"}) {
        for (const auto& s1 : entitiesOf(d[1], kind)) {
            for (const auto& s2 : entitiesOf(d[2], kind)) {
                if (s2["timers"][0] != s1["timers"][0].get<int>() - 1 || s2["y"] != s1["y"]) continue;
                EXPECT_NEAR(num(s2["x"]) - num(s1["x"]), -5, 1e-9) << kind;
                ++stars;
            }
        }
    }
    EXPECT_GT(stars, 0);
}

TEST(MenuAstronaut, TheAstronautFloatsOnItsOvalAndStartsTheMusicOnce)
{
    // The later dumps are 300 and 1200 frames after the first. At 90 degrees in 300 frames the
    // angle grows 0.3 a frame, so 1200 make a full turn. The oval is centred on (300, 950) and
    // reaches 20 px sideways and 50 px up.
    const auto run = menu().play(
        "wait 1\ndump\nwait 300\ndump\nwait 900\ndump\nsounds\nremove astronautmenu\nwait 2\n"
        "dump\nsounds\n");
    const auto& d = run.dumps();
    const auto a0 = entityOf(d[0], "astronautmenu");
    EXPECT_EQ(a0["x"], 320);
    EXPECT_EQ(a0["y"], 950);
    EXPECT_EQ(a0["depth"], -4);
    // A quarter circuit later it is at the top of the oval, a whole one back at the start.
    const auto a1 = entityOf(d[1], "astronautmenu");
    EXPECT_NEAR(num(a1["fields"]["d"]), 90, 1e-9);
    EXPECT_NEAR(num(a1["x"]), 300, 1e-9);
    EXPECT_NEAR(num(a1["y"]), 900, 1e-9);
    const auto a2 = entityOf(d[2], "astronautmenu");
    EXPECT_NEAR(num(a2["x"]), 320, 1e-9);
    EXPECT_NEAR(num(a2["y"]), 950, 1e-9);
    const auto& first = run.sounds()[0]["sounds"];
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["op"], "loop");
    EXPECT_EQ(first[0]["name"], "fon1");
    EXPECT_EQ(first[0]["frame"], 1);
    // Made again while the music plays, it does not start it a second time.
    EXPECT_EQ(entitiesOf(d[3], "astronautmenu").size(), 1u);
    EXPECT_TRUE(run.sounds()[1]["sounds"].empty());

    const auto quiet = menu({"muz=0"}).play("wait 5\nsounds\n");
    EXPECT_TRUE(quiet.sounds()[0]["sounds"].empty());
}

}  // namespace
