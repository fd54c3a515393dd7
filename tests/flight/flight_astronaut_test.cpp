// The astronaut of a campaign level: its fall, the tap rule, the 34-step jet, the jet
// flash, the side limits, the seconds and the ends of a run at the black hole and the ship.
#include "flight/room0_run.hpp"

#include <cmath>

using namespace flighttest;
using testsupport::entitiesOf;
using testsupport::entityOf;

namespace {

double num(const json& j) { return j.get<double>(); }

// Keeps the order and the repeats, so callers can count how often a sound was played. The scripts
// print the sounds before and after the action, and at(1) is the second print.
std::vector<std::string> soundNames(const json& sounds)
{
    std::vector<std::string> out;
    for (const auto& s : sounds["sounds"]) out.push_back(s["name"]);
    return out;
}

// The speed grows by 0.04 before it is added to y: the first frame moves 1.04, the fifth 1.20, and
// the five together 5.6, from 700 to 705.6.
TEST(Astronaut, FallsEverFasterFromSpeedOne)
{
    const auto run = room0().play(dumpEach(5));
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 5u);
    double y = 700;
    for (int f = 0; f < 5; ++f) {
        const auto a = entityOf(dumps[f], "astronavt");
        EXPECT_NEAR(num(a["y"]) - y, 1.04 + 0.04 * f, 1e-9) << "frame " << f + 1;
        EXPECT_NEAR(num(a["fields"]["skor"]), 1.04 + 0.04 * f, 1e-9);
        EXPECT_EQ(a["x"], 300);
        // The entity's own speed stays 0 while y changes, because the fall is carried by the field
        // skor.
        EXPECT_EQ(a["speed"], 0);
        EXPECT_EQ(a["depth"], 1);
        EXPECT_EQ(a["xscale"], 0.5);
        EXPECT_EQ(a["yscale"], 0.5);
        EXPECT_EQ(a["look"], "astronavt_spr");
        y = num(a["y"]);
    }
}

TEST(Astronaut, JetRunsThirtyFourStepsAwayFromAPointerHeldStill)
{
    // The pointer stays below the astronaut on its own vertical line, so every step is
    // straight up or down whatever the camera does.
    const auto run = room0().play("wait 5\ndump\ntap 300 1000\ndump\n" + dumpEach(35));
    const auto dumps = run.dumps();
    // One dump before the tap, one in the tap's own frame and 35 after it. Index k is thus step k
    // of the jet, and index 35 is the first frame of the new fall.
    ASSERT_EQ(dumps.size(), 37u);
    const auto before = entityOf(dumps[0], "astronavt");
    // The tap's own frame still falls before its first step.
    const double start = num(before["y"]) + num(before["fields"]["skor"]) + 0.04;
    double y = start;
    for (int k = 1; k <= 34; ++k) {
        const auto a = entityOf(dumps[k], "astronavt");
        const double step = num(a["y"]) - y;
        // The push starts at 9 and loses 0.3 a step: 8.7 in step 2, 0 in step 31 and -0.9 in step
        // 34. The last three steps therefore move the astronaut slightly toward the pointer.
        EXPECT_NEAR(step, -(9 - 0.3 * (k - 1)), 1e-9) << "step " << k;
        EXPECT_EQ(a["x"], 300);
        EXPECT_EQ(a["fields"]["klick"], 1);
        // The flag drops in the same frame as the last step, not one frame later.
        EXPECT_EQ(a["fields"]["a"], k < 34 ? 1 : 0) << "step " << k;
        // Loses 3 a step: 97 after step 1 and 1 after step 33. Step 34 would take it below 0, and
        // there it is back at 100, ready for the next jet.
        EXPECT_NEAR(num(a["fields"]["rasst"]), k < 34 ? 100 - 3 * k : 100, 1e-9);
        EXPECT_EQ(a["fields"]["skor"], 0);
        y = num(a["y"]);
    }
    // The sum of the steps: 34 * 9 - 0.3 * (0 + 1 + ... + 33) = 306 - 168.3 = 137.7.
    EXPECT_NEAR(start - y, 137.7, 1e-9);
    // The fall resumes from speed 0 in the frame after the jet.
    const auto after = entityOf(dumps[35], "astronavt");
    // The speed gathered before the tap is gone. skor was held at 0 through the jet, so the first
    // falling frame moves 0.04.
    EXPECT_NEAR(num(after["y"]) - y, 0.04, 1e-9);
    EXPECT_NEAR(num(after["fields"]["skor"]), 0.04, 1e-9);
}

TEST(Astronaut, TapExactlyOnTheAstronautHoldsItForTheWholeJet)
{
    // Astronaut and camera held at (300, 700): view (300, 600) is then exactly on it.
    const std::string setup = std::string(kHover) +
                              "poke astronavt x 300\npoke astronavt y 700\n"
                              "poke objCamera x 300\npoke objCamera y 700\n"
                              "poke objCamera xTo 300\npoke objCamera yTo 700\nwait 1\n";
    const auto run = room0().play(setup + "tap 300 600\ndump\n" + dumpEach(34));
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 35u);
    // Index 0 is the tap's own frame and already step 1, so the flag falls at index 33, which is
    // step 34. With the pointer exactly on the astronaut there is no direction to push in, but the
    // jet still runs its full length.
    for (int k = 0; k < 34; ++k) {
        const auto a = entityOf(dumps[k], "astronavt");
        EXPECT_EQ(a["x"], 300);
        EXPECT_EQ(a["y"], 700) << "frame " << k;
        EXPECT_EQ(a["fields"]["a"], k < 33 ? 1 : 0) << "frame " << k;
        EXPECT_EQ(a["fields"]["klick"], 1);
    }
    // The fall starts again from speed 0, which gives 700 + 0.04.
    EXPECT_NEAR(num(entityOf(dumps[34], "astronavt")["y"]), 700.04, 1e-9);
}

// An accepted press leaves four traces: the klick count, the flag a, a flash and a sound. A
// refused one must leave none. The camera stands at y 600 in the first frame, so the band begins
// at 600 + 450 = 1050, and 1049 is the last whole value accepted. The dead astronaut is tapped at
// 800, well above the band, so there hp alone decides.
TEST(Astronaut, TapBandAndDeadAstronautIgnorePresses)
{
    struct Case {
        double viewY;
        const char* setup;
        bool accepted;
    } cases[] = {
        {1049, "", true},
        {1050, "", false},  // exactly the camera's y + 450
        {1120, "", false},
        {800, "poke astronavt hp 0\n", false},
    };
    for (const auto& c : cases) {
        const auto run = room0().play(std::string(c.setup) + "sounds\ntap 300 " + std::to_string(c.viewY) +
                                      "\ndump\nsounds\n");
        const auto dump = run.dumps().at(0);
        const auto a = entityOf(dump, "astronavt");
        SCOPED_TRACE(c.viewY);
        EXPECT_EQ(a["fields"]["klick"], c.accepted ? 1 : 0);
        EXPECT_EQ(a["fields"]["a"], c.accepted ? 1 : 0);
        EXPECT_EQ(countOf(dump, "vspishka"), c.accepted ? 1u : 0u);
        const auto names = soundNames(run.sounds().at(1));
        EXPECT_EQ(std::count(names.begin(), names.end(), "pshsh"), c.accepted ? 1 : 0);
    }
}

// The first tap's frame and the nine after it make ten steps, and the second tap falls in the
// eleventh. A jet that simply ran on would show rasst 67 there. The restarted one shows the values
// after a first step: rivok 9 - 0.3 = 8.7 and rasst 100 - 3 = 97.
TEST(Astronaut, TapDuringAJetRestartsItAtFullStrength)
{
    const auto run = room0().play("sounds\ntap 300 1000\nwait 9\ntap 300 1000\ndump\nsounds\n");
    const auto dump = run.dumps().at(0);
    const auto a = fieldsOf(dump, "astronavt");
    EXPECT_EQ(a["klick"], 2);
    EXPECT_NEAR(num(a["rivok"]), 8.7, 1e-9);
    EXPECT_EQ(a["rasst"], 97);
    EXPECT_EQ(a["a"], 1);
    // The second tap adds a flash of its own and leaves the first one to run out.
    EXPECT_EQ(countOf(dump, "vspishka"), 2u);
    const auto names = soundNames(run.sounds().at(1));
    EXPECT_EQ(std::count(names.begin(), names.end(), "pshsh"), 2);
}

// The setting mutes the sound but not the press, which is still counted in klick.
TEST(Astronaut, NoJetSoundWithSoundEffectsOff)
{
    const auto run = room0({"zvuk=0"}).play("sounds\ntap 300 1000\ndump\nsounds\n");
    EXPECT_EQ(fieldsOf(run.dumps().at(0), "astronavt")["klick"], 1);
    EXPECT_TRUE(run.sounds().at(1)["sounds"].empty());
}

TEST(JetFlash, TurnsTowardThePointerFollowsTheAstronautAndEndsAtFrameThirtyThree)
{
    const auto run = room0().play("tap 300 1000\ndump\n" + dumpEach(33));
    const auto dumps = run.dumps();
    const auto first = entityOf(dumps[0], "vspishka");
    const auto a0 = entityOf(dumps[0], "astronavt");
    // Straight down from the astronaut is 270 degrees.
    EXPECT_NEAR(num(first["angle"]), 50, 1e-9);
    EXPECT_EQ(first["depth"], 2);
    EXPECT_EQ(first["look"], "vspishka");
    EXPECT_EQ(first["x"], a0["x"]);
    EXPECT_EQ(first["y"], a0["y"]);
    // Index 0 is the tap's frame, so the flash is seen in 33 dumps and is gone at index 33. That
    // is step 34 of the jet, the frame in which the astronaut's flag a returns to 0.
    for (int k = 1; k <= 32; ++k) {
        const auto f = entityOf(dumps[k], "vspishka");
        const auto a = entityOf(dumps[k], "astronavt");
        EXPECT_EQ(f["y"], a["y"]) << k;
        EXPECT_NEAR(num(f["angle"]), 50, 1e-9);
    }
    EXPECT_EQ(countOf(dumps[33], "vspishka"), 0u);
}

TEST(JetFlash, AngleFollowsTheTappedSide)
{
    // Left of the astronaut and level with it: 180 degrees, so the flame turns by -40.
    const auto run = room0().play(std::string(kHover) + "poke astronavt y 700\ntap 100 700\ndump\n");
    // The flash stands at the pointer's direction less 220: 180 - 220 = -40 here, and 270 - 220 =
    // 50 for a tap straight below. The result is not wrapped into 0 to 360.
    EXPECT_NEAR(num(entityOf(run.dumps().at(0), "vspishka")["angle"]), -40, 1e-9);
}

TEST(JetFlash, TintComesFromTheFlashColourTable)
{
    // Colours 1 to 7 have a tint each. The values on either side, 0 and 8, share one tint, which
    // pins what happens outside the table.
    const std::pair<int, double> cases[] = {{1, 16776960}, {2, 255},     {3, 65280},    {4, 16711680}, {5, 16711935},
                                            {6, 4235519},  {7, 65535},   {0, 16777215}, {8, 16777215}};
    for (const auto& [colour, tint] : cases) {
        // From the frame it is made in, before its own frame handler has run.
        const auto run = room0({"colorvsp=" + std::to_string(colour)}).play("tap 300 1000\ndraws\nwait 1\ndraws\n");
        for (const auto& draws : run.draws()) {
            int flashes = 0;
            for (const auto& d : draws["draws"]) {
                // Draws without a look fall back to the empty string and are skipped, where plain
                // indexing would fail on the missing key.
                if (d.value("look", "") != "vspishka") continue;
                ++flashes;
                EXPECT_EQ(num(d["tint"]), tint) << "colorvsp " << colour << " at frame " << draws["frame"];
            }
            // Without this count the test would also pass when no flash was drawn at all.
            EXPECT_EQ(flashes, 1);
        }
    }
}

// In each frame the camera first moves toward its stored target and then stores the astronaut's
// position as the next one, so it runs one frame behind. An x poked after frame 1 becomes the
// target in frame 2 and moves the camera in frame 3.
TEST(Camera, StandsStillInTheFirstFrameThenEasesTowardTheAstronautOfTheFrameBefore)
{
    const auto run = room0().play("wait 1\ndump\npoke astronavt x 550\n" + std::string(kHover) + dumpEach(3));
    const auto dumps = run.dumps();
    auto cam = entityOf(dumps[0], "objCamera");
    EXPECT_EQ(cam["x"], 300);
    EXPECT_EQ(cam["y"], 600);
    EXPECT_EQ(cam["fields"]["follow"], "astronavt");
    const double ay = num(entityOf(dumps[0], "astronavt")["y"]);
    EXPECT_NEAR(num(cam["fields"]["yTo"]), ay, 1e-9);

    // Frame 2 closes 1/15 of the vertical gap; the new x becomes the target only now.
    cam = entityOf(dumps[1], "objCamera");
    EXPECT_EQ(cam["x"], 300);
    EXPECT_NEAR(num(cam["y"]), 600 + (ay - 600) / 15, 1e-9);
    EXPECT_EQ(cam["fields"]["xTo"], 550);
    // Frame 3 closes 1/25 of the horizontal gap.
    cam = entityOf(dumps[2], "objCamera");
    // The gap is 550 - 300 = 250, and a 25th of it is 10.
    EXPECT_NEAR(num(cam["x"]), 310, 1e-9);
    const double cy2 = num(entityOf(dumps[1], "objCamera")["y"]);
    EXPECT_NEAR(num(cam["y"]), cy2 + (ay - cy2) / 15, 1e-9);
    // The camera's position is the view centre that screen-fixed things are placed from.
    const auto b1 = entityOf(dumps[2], "bon1");
    // The button keeps a fixed offset of (-80, +505) from the camera. With the camera at its
    // start, (300, 600), that puts it at (220, 1105).
    EXPECT_NEAR(num(b1["x"]), num(cam["x"]) - 80, 1e-9);
    EXPECT_NEAR(num(b1["y"]), num(cam["y"]) + 505, 1e-9);
}

// The hole copies the astronaut's x within the same frame, also during a sideways jet, so it
// cannot be passed at the side. Its y stays at 1400 whatever the astronaut does.
TEST(BlackHole, KeepsUnderTheAstronautAtItsOwnHeight)
{
    const auto run = room0().play("poke astronavt x -200\nwait 1\ndump\ntap 500 1000\nwait 20\ndump\n");
    for (const auto& d : run.dumps()) {
        const auto hole = entityOf(d, "dira");
        EXPECT_EQ(hole["x"], entityOf(d, "astronavt")["x"]);
        EXPECT_EQ(hole["y"], 1400);
        EXPECT_EQ(hole["depth"], 0);
    }
}

// The first frame takes hp to 0 and clears vozroz. The second dump, one frame later, must show
// gameover and no button_vozr1.
TEST(Astronaut, FallingIntoTheBlackHoleEndsTheRunWithoutARevive)
{
    const auto run = room0().play("poke astronavt y 1300\nwait 1\ndump\nwait 1\ndump\n");
    const auto a = fieldsOf(run.dumps().at(0), "astronavt");
    EXPECT_EQ(a["hp"], 0);
    EXPECT_EQ(a["vozroz"], 0);
    EXPECT_EQ(a["skor"], 0);
    EXPECT_EQ(countOf(run.dumps().at(1), "button_vozr1"), 0u);
    EXPECT_EQ(countOf(run.dumps().at(1), "gameover"), 1u);
}

// A negative hp is raised to 0 and the fall speed is cleared in the same frame. The next frame
// then moves by 0.04, as a fall from rest does.
TEST(Astronaut, DeadAstronautIsClampedAtZeroAndSinksSlowly)
{
    const auto run = room0().play("poke astronavt hp -2\nwait 1\ndump\nwait 1\ndump\n");
    const auto d0 = entityOf(run.dumps().at(0), "astronavt");
    const auto d1 = entityOf(run.dumps().at(1), "astronavt");
    EXPECT_EQ(d0["fields"]["hp"], 0);
    EXPECT_EQ(d0["fields"]["skor"], 0);
    EXPECT_NEAR(num(d1["y"]) - num(d0["y"]), 0.04, 1e-9);
}

// The warnings appear beyond -480 and 1120, not on them, so half a unit further is enough to bring
// one up.
TEST(Astronaut, SideLimitsAreStrict)
{
    struct Case {
        double x;
        std::size_t left, right;
    } cases[] = {{-480, 0, 0}, {-480.5, 1, 0}, {1120, 0, 0}, {1120.5, 0, 1}};
    for (const auto& c : cases) {
        const auto run = room0().play("poke astronavt x " + std::to_string(c.x) + "\nwait 1\ndump\n");
        const auto d = run.dumps().at(0);
        SCOPED_TRACE(c.x);
        EXPECT_EQ(countOf(d, "alarmL"), c.left);
        EXPECT_EQ(countOf(d, "alarmR"), c.right);
        for (const char* kind : {"alarmL", "alarmR"})
            for (const auto& w : entitiesOf(d, kind)) EXPECT_EQ(w["depth"], -1);
    }
    // In the tournament the warnings are the tournament's own kinds.
    const auto run = room0({"turnir=1"}).play("poke astronavt x 1200\nwait 1\ndump\n");
    EXPECT_EQ(countOf(run.dumps().at(0), "alarmR"), 0u);
}

// A second is 60 frames: 59 give 0, 60 give 1 and 120 give 2. After hp drops to 0, another 200
// frames add nothing.
TEST(Astronaut, CountsWholeSecondsWhileAlive)
{
    const auto run = room0().play(std::string(kHover) + "wait 59\ndump\nwait 1\ndump\nwait 60\ndump\n"
                                                        "poke astronavt hp 0\nwait 200\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(fieldsOf(d[0], "astronavt")["sek"], 0);
    EXPECT_EQ(fieldsOf(d[1], "astronavt")["sek"], 1);
    EXPECT_EQ(fieldsOf(d[2], "astronavt")["sek"], 2);
    EXPECT_EQ(fieldsOf(d[3], "astronavt")["sek"], 2);
}

// The state is set directly, without a button press. One frame is enough for the flag to rise and
// for the shield to stand on the astronaut with its full life of 500.
TEST(Astronaut, StartingShieldBonusRaisesTheShieldFlagAndTheShield)
{
    const auto run = room0().play("wait 3\nset bon 1\nwait 1\ndump\n");
    const auto d = run.dumps().at(0);
    const auto a = entityOf(d, "astronavt");
    EXPECT_EQ(a["fields"]["sshit"], 1);
    const auto s = entityOf(d, "shit");
    EXPECT_EQ(s["depth"], -5);
    EXPECT_EQ(s["x"], a["x"]);
    EXPECT_EQ(s["y"], a["y"]);
    EXPECT_EQ(s["fields"]["hpp"], 500);
}

// The rating kept is the better of the old one and the hp on arrival: 5 replaces 2, while 2 does
// not replace 4 and 0 does not replace 3. hp1, schet and the rulpop count are written in each
// case, also when the rating stays.
TEST(Astronaut, ReachingTheShipRecordsTheRunAndShowsTheResult)
{
    struct Case {
        const char* name;
        int rating, hp, klick;
        int expectRating;
    } cases[] = {
        {"better", 2, 5, 7, 5},
        {"worse keeps the rating", 4, 2, 3, 4},
        {"dead on arrival", 3, 0, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = room0({"lvl=3", "stepen3=" + std::to_string(c.rating), "rulpop=2"})
                             .play(std::string(kHover) + "poke astronavt hp " + std::to_string(c.hp) +
                                   "\npoke astronavt klick " + std::to_string(c.klick) +
                                   "\nwait 1\ndump\npoke astronavt x 300\npoke astronavt y -3500\nwait 1\ndump\n");
        const auto d = run.dumps();
        const auto ship = entityOf(d.at(0), "korabl");
        EXPECT_EQ(ship["x"], 300);
        EXPECT_EQ(ship["y"], -3500);
        EXPECT_EQ(ship["depth"], 2);
        const auto& g = d.at(1)["globals"];
        // The room changes in the frame of the contact, so the results are read from the globals,
        // which outlast the level's entities.
        EXPECT_EQ(d.at(1)["room"], "room1");
        EXPECT_EQ(g["stepen3"], c.expectRating);
        EXPECT_EQ(g["hp1"], c.hp);
        EXPECT_EQ(g["schet"], c.klick);
        EXPECT_EQ(g["rulpop"], 3);
    }
}

// The first hazard of level 1 falls at frame 60; it is then put onto the astronaut,
// which hovers at (300, 600).
const std::string kHazardOnAstronaut = std::string(kHover) +
                                       "poke astronavt y 600\npoke objCamera yTo 600\nwait 60\n";
// Goes in after the hazard has appeared. Moving it does not yet make the contact, so each script
// that uses this waits one more frame before it looks.
constexpr const char* kTouch = "poke vragi x 300\npoke vragi y 600\n";

// Finds hazards by their field b, not by kind. The test for "fields" must come first, because
// reading a missing key of a const json is undefined.
std::vector<json> hazardsOf(const json& dump)
{
    std::vector<json> out;
    for (const auto& e : dump["entities"])
        if (e.contains("fields") && e["fields"].contains("b")) out.push_back(e);
    return out;
}

// Either of the two hit sounds may be played for a contact, so both names count.
int hitSounds(const json& sounds)
{
    int n = 0;
    for (const auto& s : sounds["sounds"]) n += s["name"] == "hit1" || s["name"] == "hit2";
    return n;
}

// Contact takes one hit point and sets the hazard's b to 0. The hazard stays in the room and goes
// on touching, so b alone keeps the loss from repeating every frame.
TEST(HazardContact, ArmedHazardCostsOneHitPointOnce)
{
    const auto run = room0().play(kHazardOnAstronaut + "sounds\n" + kTouch + "wait 1\ndump\nsounds\nwait 3\ndump\n");
    const auto d = run.dumps();
    const auto a = entityOf(d[0], "astronavt");
    EXPECT_EQ(a["fields"]["hp"], 4);
    EXPECT_EQ(a["look"], "astronavt_spr");
    ASSERT_EQ(hazardsOf(d[0]).size(), 1u);
    EXPECT_EQ(hazardsOf(d[0])[0]["fields"]["b"], 0);
    EXPECT_EQ(hitSounds(run.sounds().at(1)), 1);
    // Still touching, now disarmed: no further loss.
    EXPECT_EQ(fieldsOf(d[1], "astronavt")["hp"], 4);
}

// The explosion starts at alpha 1 and loses 0.018 a frame. After 55 frames 0.01 is left; the 56th
// would give -0.008, and alpha stops at exactly 0.
TEST(HazardContact, KillingHitTurnsTheAstronautIntoAFadingExplosion)
{
    const auto run = room0({"zvuk=0"}).play(kHazardOnAstronaut + "poke astronavt hp 1\nsounds\n" + kTouch +
                                            "wait 1\ndump\nwait 1\ndump\nwait 54\ndump\nwait 1\ndump\nsounds\n");
    const auto d = run.dumps();
    auto a = entityOf(d[0], "astronavt");
    EXPECT_EQ(a["fields"]["hp"], 0);
    EXPECT_EQ(a["look"], "vzriv");
    EXPECT_EQ(a["alpha"], 1);
    EXPECT_NEAR(num(entityOf(d[1], "astronavt")["alpha"]), 0.982, 1e-9);
    EXPECT_GT(num(entityOf(d[2], "astronavt")["alpha"]), 0);
    EXPECT_EQ(entityOf(d[3], "astronavt")["alpha"], 0);
    EXPECT_EQ(hitSounds(run.sounds().at(1)), 0);
}

// The shield meets the hazard and sets b to 0 without any loss of hp. The hazard is spent just as
// it is by a hit on the astronaut.
TEST(HazardContact, ShieldedAstronautLosesNothingAndTheShieldDisarms)
{
    const auto run = room0({"ssshit=1"}).play(kHazardOnAstronaut + "sounds\n" + kTouch + "wait 1\ndump\nsounds\n");
    const auto d = run.dumps().at(0);
    EXPECT_EQ(fieldsOf(d, "astronavt")["hp"], 5);
    EXPECT_EQ(hazardsOf(d).at(0)["fields"]["b"], 0);
    // One sound: the shield's; the astronaut's contact plays none.
    EXPECT_EQ(hitSounds(run.sounds().at(1)), 1);
}

TEST(HazardContact, DisarmedHazardNeitherHurtsNorSounds)
{
    const auto run = room0({"ssshit=1"}).play(kHazardOnAstronaut + "poke vragi b 0\nsounds\n" + kTouch +
                                              "wait 1\ndump\nsounds\n");
    EXPECT_EQ(fieldsOf(run.dumps().at(0), "astronavt")["hp"], 5);
    EXPECT_EQ(hitSounds(run.sounds().at(1)), 0);
}

// hp 0 by itself leaves the normal look, as the first dump shows. It is the contact that switches
// it to the explosion, and hp stays at 0 instead of going to -1.
TEST(HazardContact, ArmedHazardTouchingADeadAstronautShowsTheExplosion)
{
    const auto run = room0().play(kHazardOnAstronaut + "poke astronavt hp 0\nwait 1\ndump\n" + kTouch +
                                  "wait 1\ndump\nwait 1\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(entityOf(d[0], "astronavt")["look"], "astronavt_spr");
    EXPECT_EQ(entityOf(d[1], "astronavt")["look"], "vzriv");
    EXPECT_EQ(fieldsOf(d[2], "astronavt")["hp"], 0);
}

}  // namespace
