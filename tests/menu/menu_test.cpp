// The galaxy menu as the player meets it: what every entry resets, the entities the
// controller keeps on the screen, the star total, the planets' opening and choosing
// rules with the ring, the play, shop and settings buttons, and the way out by Back.
#include "menu/menu_run.hpp"

#include "flight/room0_run.hpp"
#include "platform/storage/ini_store.hpp"

#include <algorithm>
#include <cmath>
#include <set>

using namespace menutest;
using testsupport::entitiesOf;
using testsupport::entityOf;
using testsupport::freshDir;
using testsupport::readFile;

namespace {

TEST(MenuEntry, EveryEntryClearsTheChoiceAndTheLockAndGivesTheNextRunItsCountersAndShield)
{
    // The globals that the entry resets start out with other values. The first dump is taken
    // before any frame and the second after one, so both the creation and the first frame are
    // covered.
    const auto run =
        menu({"lvl=5", "ok=1", "blok=1", "smeshenie=77", "popitka=4", "popitka1=3", "ssshit=0", "lokacia=3"})
            .play("dump\nwait 1\ndump\n");
    ASSERT_EQ(run.dumps().size(), 2u);
    for (const auto& d : run.dumps()) {
        const auto& g = d["globals"];
        EXPECT_EQ(g["lvl"], 0);
        EXPECT_EQ(g["ok"], 0);
        EXPECT_EQ(g["blok"], 0);
        EXPECT_EQ(g["popitka"], 1);
        EXPECT_EQ(g["popitka1"], 25);
        EXPECT_EQ(g["ssshit"], 1);
    }
    // The offset is cleared on creation and set from the galaxy in the first frame.
    EXPECT_EQ(run.dumps()[0]["globals"]["smeshenie"], 0);
    // Galaxy 3 lies two galaxies of 600 px along the map.
    EXPECT_EQ(run.dumps()[1]["globals"]["smeshenie"], 1200);
    const auto c = entityOf(run.dumps()[0], "controlmenu");
    EXPECT_EQ(c["depth"], -2);
    EXPECT_EQ(c["fields"]["kolvoplanet"], 25);
    // The first four are the launch timers of the backdrop's decorations, still at full length
    // before the first frame: they run out at frames 300, 250, 50 and 400.
    EXPECT_EQ(c["timers"], json::array({300, 250, 50, 400, -1}));
}

TEST(MenuEntry, TheResultScreensMenuButtonLeadsToAFreshMenu)
{
    const auto dir = freshDir();
    // Starts straight on the result screen. The 150 frames are for its buttons, which are not
    // there yet at frame 100.
    const auto run = testsupport::play({"--start", "room1", "--save-dir", dir.string(), "--set", "lvl=3", "--set",
                                        "hp1=2", "--set", "obuchenie=1", "--set", "dostup1=1", "--set", "stepen2=4"},
                                       "wait 150\ntap 120 1080\nwait 3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& d = run.dumps().at(0);
    EXPECT_EQ(d["room"], "menu");
    EXPECT_EQ(d["globals"]["lvl"], 0);
    EXPECT_EQ(d["globals"]["popitka"], 1);
    EXPECT_EQ(d["globals"]["popitka1"], 25);
    // Planet 3 opened by the stars of planet 2, with the badge for its own 0 stars.
    EXPECT_EQ(entityOf(d, "planeta3")["fields"]["dostup"], 1);
}

TEST(MenuEntry, TheRoadOfOneLevelLeadsBackToTheMapWithTheNewBadgeAndTheNextPlanetOpened)
{
    // Planet 1 chosen and played; the astronaut is put on the ship with 4 hit points and
    // 7 taps; the result screen's menu button leads back to the map.
    const auto run = menu({"obuchenie=1", "dostup1=1"})
                         .play(
                             "wait 3\ntap 100 340\nwait 1\ntap 105 1085\nwait 2\ndump\n"
                             "poke astronavt a 1\npoke astronavt rasst 0\npoke astronavt hp 4\n"
                             "poke astronavt klick 7\npoke astronavt y 600\npoke korabl x 300\npoke korabl y 600\n"
                             "wait 2\ndump\nwait 150\ntap 120 1080\nwait 4\ndump\n");
    // Three dumps, one on each screen of the road: the flight, the result and the menu. The
    // assertion on their count keeps the indexing below valid.
    const auto& d = run.dumps();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["room"], "room0");
    EXPECT_EQ(d[0]["globals"]["lvl"], 1);
    EXPECT_EQ(d[1]["room"], "room1");
    EXPECT_EQ(d[2]["room"], "menu");
    EXPECT_EQ(d[2]["globals"]["stepen1"], 4);
    // Only planet 1 was rated, with the 4 hit points left on landing, so the star total is 4 as
    // well.
    EXPECT_EQ(d[2]["globals"]["kolvostar"], 4);
    EXPECT_EQ(d[2]["globals"]["kolvokriptonit"], 5007);
    EXPECT_EQ(entityOf(d[2], "sstar1")["look"], "sstar4_spr");
    EXPECT_EQ(entityOf(d[2], "planeta2")["look"], "planet2_spr");
    EXPECT_EQ(entityOf(d[2], "sstar2")["look"], "sstar0_spr");
    // Planet 3 waits for a rating of planet 2, which is still 0.
    EXPECT_EQ(entityOf(d[2], "planeta3")["fields"]["dostup"], 0);
}

TEST(MenuEntry, TheBootEndsOnTheMenuOfGalaxyOneWithItsMusic)
{
    // No --start here, so the program goes through its own opening screens to reach the menu.
    const auto run = testsupport::play({"--save-dir", freshDir().string()}, "wait 152\ndump\nsounds\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto& d = run.dumps().at(0);
    EXPECT_EQ(d["room"], "menu");
    EXPECT_EQ(d["globals"]["lokacia"], 1);
    EXPECT_EQ(entitiesOf(d, "controlmenu").size(), 1u);
    EXPECT_EQ(entitiesOf(d, "fondviz").size(), 1u);
    // The splash picture goes on under the big cover.
    EXPECT_EQ(entityOf(d, "loadingbig")["look"], "zastavka");
    EXPECT_EQ(entityOf(d, "planeta1")["fields"]["dostup"], 0) << "a first launch has not passed the tutorial";
    const auto& sounds = run.sounds().at(0)["sounds"];
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["op"], "loop");
    EXPECT_EQ(sounds[0]["name"], "fon1");
}

// One row of the controller's table: the kind and where it must stand after the first frame. The
// test keeps the rows in creation order.
struct Expected {
    std::string kind;
    double x, y, depth;
};

TEST(MenuTable, TheControllerCreatesItsTableInOrderAtItsPositionsAndDepthsInTheFirstFrame)
{
    // rulpop is 5 so that the row of bonusbutton applies too. Galaxy 2 is used so that a missing
    // map offset would show.
    const auto run = menu({"lokacia=2", "rulpop=5"}).play("wait 1\ndump\n");
    const auto& d = run.dumps().at(0);
    // The rows of kinds that come with the tournament and the roulette are checked for
    // their place and first depth once those kinds are there.
    std::vector<Expected> expected = {{"controlmenu", 0, 0, -2}, {"fondviz", 0, 0, 0}, {"fonmenu", -600, 0, 0}};
    // Map positions before the offset. Each galaxy repeats the layout of the first 600 px further
    // on: planet 1 at 100, planet 6 at 700, planet 11 at 1300. With 600 taken off for galaxy 2,
    // planet 1 stands at -500 and planet 6 at 100.
    const double map[16][2] = {{100, 340},  {200, 490},  {300, 340},  {400, 490},  {500, 340},  {700, 340},
                               {800, 490},  {900, 340},  {1000, 490}, {1100, 340}, {1300, 340}, {1400, 490},
                               {1500, 340}, {1600, 490}, {1700, 340}, {1900, 340}};
    for (int n = 1; n <= 16; ++n)
        expected.push_back({"planeta" + std::to_string(n), map[n - 1][0] - 600, map[n - 1][1], -1});
    // Made in the controller's frame handler, the astronaut has not moved yet.
    expected.push_back({"astronautmenu", 320, 950, -4});
    expected.push_back({"buttonmagaz", 105, 925, -2});
    expected.push_back({"play_button", 105, 1085, -2});
    expected.push_back({"strelka1", 550, 680, -4});
    expected.push_back({"strelka2", 50, 680, -4});
    expected.push_back({"settingbutton", 495, 925, -4});
    expected.push_back({"turnirbutton", 495, 1085, -4});
    // Both plates lie over the names the controller draws at -2.
    expected.push_back({"tablo1", 235, 182, -1});
    expected.push_back({"tablo2", 300, 680, -1});
    expected.push_back({"bonusbutton", 520, 185, -4});
    const std::set<std::string> later = {"turnirbutton", "bonusbutton"};

    // Entities that are not in the list are left out, so that they cannot upset the order compared
    // below.
    std::set<std::string> known;
    for (const auto& e : expected) known.insert(e.kind);
    std::vector<json> got;
    for (const auto& e : d["entities"])
        if (known.contains(e["kind"])) got.push_back(e);
    // g walks through the found entities in step with the expected rows, so a missing, doubled or
    // misplaced one shows at once. A kind not registered yet is passed over without moving g; a
    // registered one from the later set is checked for its order only.
    std::size_t g = 0;
    for (const auto& x : expected) {
        SCOPED_TRACE(x.kind);
        if (later.contains(x.kind) && !registered(x.kind)) continue;
        ASSERT_LT(g, got.size());
        const auto& e = got[g++];
        EXPECT_EQ(e["kind"], x.kind);
        if (later.contains(x.kind)) continue;
        EXPECT_NEAR(num(e["x"]), x.x, 1e-9);
        EXPECT_NEAR(num(e["y"]), x.y, 1e-9);
        EXPECT_EQ(e["depth"], x.depth);
    }
    EXPECT_EQ(g, got.size());
}

TEST(MenuTable, RowsFollowTheirConditionsAndARemovedKindComesBackAtOnce)
{
    // The two arrows have separate conditions: galaxy 0 has neither, and galaxy 6 has only the one
    // onward.
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        bool next, previous;
    } cases[] = {
        {"galaxy 1", {"lokacia=1"}, true, true},
        {"no galaxy", {"lokacia=0"}, false, false},
        {"past the last galaxy", {"lokacia=6"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = menu(c.sets).play("wait 1\ndump\n").dumps().at(0);
        EXPECT_EQ(entitiesOf(d, "strelka1").size(), c.next ? 1u : 0u);
        EXPECT_EQ(entitiesOf(d, "strelka2").size(), c.previous ? 1u : 0u);
    }

    // Planet n stands while kolvoplanet > n - 1; anything else removed is made again in
    // the next frame, at its place in the table.
    const auto run = menu().play(
        "wait 1\npoke controlmenu kolvoplanet 4\nremove planeta4\nremove planeta5\n"
        "remove play_button\nwait 1\ndump\n");
    // kolvoplanet is 4 here: 4 > 3 brings planet 4 back, while 4 > 4 fails and planet 5 stays
    // away.
    const auto& d = run.dumps().at(0);
    EXPECT_EQ(entitiesOf(d, "planeta4").size(), 1u);
    EXPECT_EQ(entitiesOf(d, "planeta5").size(), 0u);
    const auto play = entityOf(d, "play_button");
    EXPECT_EQ(play["x"], 105);
    EXPECT_EQ(play["depth"], -2);
    // A kind that comes with a later screen (the tournament and roulette buttons, the
    // roulette's controller) is simply not there until it is registered; the roulette
    // button stands only while rulpop is exactly 5.
    for (const char* kind : {"turnirbutton", "bonusbutton", "controlbonus"}) {
        for (const char* rulpop : {"rulpop=5", "rulpop=4"}) {
            // Character 7 of "rulpop=5" is the digit, and it counts for bonusbutton only.
            const bool stands = registered(kind) && (std::string(kind) != "bonusbutton" || rulpop[7] == '5');
            EXPECT_EQ(entitiesOf(menu({rulpop}).play("wait 1\ndump\n").dumps().at(0), kind).size(), stands ? 1u : 0u)
                << kind << " " << rulpop;
        }
    }
}

TEST(MenuCounters, TheStarTotalCountsEveryRatingAndIsDrawnWithTheKryptonite)
{
    // The sum reaches beyond the sixteen planets on the map: stepen20 counts too, giving 1 + 2 + 4
    // = 7.
    struct Case {
        std::vector<std::string> sets;
        double total;
    } cases[] = {
        {{}, 0},
        {{"stepen16=3"}, 3},
        {{"stepen1=1", "stepen7=2", "stepen20=4"}, 7},
    };
    std::vector<std::string> all;
    for (int n = 1; n <= 16; ++n) all.push_back("stepen" + std::to_string(n) + "=5");
    for (const auto& c : cases) {
        const auto d = menu(c.sets).play("wait 1\ndump\n").dumps().at(0);
        EXPECT_EQ(d["globals"]["kolvostar"], c.total);
    }
    // lvl is set by the script because the entry would clear it; with lokacia it picks the two
    // names expected below. Sixteen ratings of 5 make the 80, and the amount 12.5 must come out
    // with two decimals.
    const auto run = menu(all).play("set kolvokriptonit 12.5\nset lokacia 3\nset lvl 16\nwait 1\ndraws\n");
    const auto texts = textsOf(run.draws().at(0));
    EXPECT_TRUE(hasText(texts, "80", 480, 70)) << "the star total in the right frame";
    EXPECT_TRUE(hasText(texts, "12.50", 180, 70)) << "the kryptonite in the left frame";
    EXPECT_TRUE(hasText(texts, "айсан", 235, 182));
    EXPECT_TRUE(hasText(texts, "Объект Мейола", 300, 680));
    for (const auto& t : texts) {
        // The outline copies have colour 0; whatever is not 0 must have the one text colour. Font
        // and spacing have to hold for both.
        if (t["colour"] != 0) {
            EXPECT_EQ(t["colour"], 16382624) << t["text"];
        }
        EXPECT_EQ(t["font"], "font01");
        EXPECT_EQ(t["sep"], 35);
        EXPECT_EQ(t["width"], 50);
    }
}

TEST(MenuCounters, TheChosenPlanetsNameShowsOnItsPlate)
{
    const auto run = menu({"dostup1=1"}).play("wait 1\ndraws\ntap 100 340\nwait 1\ndraws\n");
    // The plate's text has its anchor at y 182, so no text there means an empty plate.
    for (const auto& t : textsOf(run.draws().at(0))) EXPECT_NE(t["y"], 182) << "no name while nothing is chosen";
    EXPECT_TRUE(hasText(textsOf(run.draws().at(1)), "поксирис", 235, 182));
}

// -- planets -----------------------------------------------------------------

TEST(MenuPlanets, PlanetsOpenByTheTutorialAndByTheRatingBeforeThemWithABadgeForTheirStars)
{
    // opened lists the planets expected open; the others must be shut. Planet 1 needs dostup1, and
    // planet n needs a rating of planet n - 1 and nothing else: stepen1=3 alone opens planet 2
    // while planet 1 stays shut.
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        std::vector<int> opened;
    } cases[] = {
        {"a first launch", {}, {}},
        {"the tutorial passed", {"dostup1=1"}, {1}},
        {"five rated, the sixth not",
         {"dostup1=1", "stepen1=1", "stepen2=2", "stepen3=3", "stepen4=4", "stepen5=5"},
         {1, 2, 3, 4, 5, 6}},
        {"a rating without the tutorial", {"stepen1=3"}, {2}},
        {"the last of galaxy 3 rated", {"dostup1=1", "stepen15=1"}, {1, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A planet opens in its first frame and shows it from the next.
        const auto d = menu(c.sets).play("wait 3\ndump\n").dumps().at(0);
        for (int n = 1; n <= 16; ++n) {
            SCOPED_TRACE("planet " + std::to_string(n));
            const bool open = std::find(c.opened.begin(), c.opened.end(), n) != c.opened.end();
            const auto p = entityOf(d, "planeta" + std::to_string(n));
            EXPECT_EQ(p["fields"]["dostup"], open ? 1 : 0);
            EXPECT_EQ(p["look"], open ? "planet" + std::to_string(n) + "_spr" : "planet0_spr");
            const auto badges = entitiesOf(d, "sstar" + std::to_string(n));
            ASSERT_EQ(badges.size(), open ? 1u : 0u);
            if (!open) continue;
            const double stars = d["globals"]["stepen" + std::to_string(n)];
            // The rating is read from the dump as a real number; the cast turns 3.0 into the 3 of
            // sstar3_spr.
            EXPECT_EQ(badges[0]["look"], "sstar" + std::to_string(static_cast<int>(stars)) + "_spr");
            EXPECT_EQ(badges[0]["depth"], -2);
            EXPECT_EQ(badges[0]["x"], p["x"]);
            EXPECT_EQ(num(badges[0]["y"]), num(p["y"]) - 50);
        }
    }
}

TEST(MenuPlanets, AnOpenedPlanetStaysOpenAndItsBadgeFollowsTheRating)
{
    // Planet 2 opens on the rating of planet 1, and then that rating is taken away, which must not
    // shut it again. The badge does go to 0 with the rating, and 7, being outside 0 to 5, leaves
    // it there.
    const auto run =
        menu({"dostup1=1", "stepen1=2"}).play("wait 2\nset stepen1 0\nwait 1\ndump\nset stepen1 7\nwait 1\ndump\n");
    const auto& d = run.dumps();
    EXPECT_EQ(entityOf(d[0], "planeta2")["fields"]["dostup"], 1);
    EXPECT_EQ(entityOf(d[0], "sstar1")["look"], "sstar0_spr");
    EXPECT_EQ(entityOf(d[1], "sstar1")["look"], "sstar0_spr") << "a rating that is no star count changes nothing";
}

// One case of choosing: sets are the globals on entry, lvl and ok what must stand after the
// script, and ring whether the choice is marked. The press sets lvl; ok becomes 1 only when the
// release confirms it on the same, opened planet.
struct Press {
    const char* name;
    std::vector<std::string> sets;
    std::string script;
    double lvl, ok;
    bool ring;
};

TEST(MenuPlanets, PressesChooseAPlanetByTheTutorialAndTheScrollLockAndReleasesConfirmIt)
{
    // Planets 1 and 5 refuse a press before the tutorial, while planet 6 takes it and is chosen
    // though locked, with lvl 6 and ok 0. The blok lock stops presses only, so a choice already
    // begun can still be confirmed.
    const Press cases[] = {
        {"planet 1 before the tutorial", {}, "tap 100 340\nwait 1\n", 0, 0, false},
        {"planet 5 before the tutorial", {"stepen4=2"}, "tap 500 340\nwait 1\n", 0, 0, false},
        {"planet 6 before the tutorial", {"lokacia=2"}, "tap 100 340\nwait 1\n", 6, 0, true},
        {"opened planet 1", {"dostup1=1"}, "tap 100 340\nwait 1\n", 1, 1, true},
        {"locked planet 3", {"dostup1=1"}, "tap 300 340\nwait 1\n", 3, 0, true},
        {"during a scroll", {"dostup1=1"}, "set blok 1\ntap 100 340\n", 0, 0, false},
        {"a release during a scroll still counts",
         {"dostup1=1"},
         "press 100 340\nwait 1\nset blok 1\nrelease 100 340\nwait 1\n",
         1,
         1,
         true},
        // Fixed: a press that is not confirmed by its own release leaves ok at 0, so a
        // locked planet chosen after an opened one can never be started.
        {"opened 1, then locked 3 pressed and slid off",
         {"dostup1=1"},
         "tap 100 340\nwait 1\npress 300 340\nwait 1\nmove 300 800\nwait 1\nrelease 300 800\n",
         3,
         0,
         true},
        {"pressed on 1, released on opened 2",
         {"dostup1=1", "stepen1=1"},
         "press 100 340\nwait 1\nmove 200 490\nwait 1\nrelease 200 490\n",
         1,
         0,
         true},
        {"pressed on 2, released on 2", {"dostup1=1", "stepen1=1"}, "tap 200 490\nwait 1\n", 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two frames ahead of the script give the planets time to open, so that a press meets
        // an opened planet.
        const auto d = menu(c.sets).play("wait 2\n" + c.script + "wait 1\ndump\n").dumps().at(0);
        EXPECT_EQ(d["globals"]["lvl"], c.lvl);
        EXPECT_EQ(d["globals"]["ok"], c.ok);
        const auto rings = entitiesOf(d, "kolco");
        ASSERT_EQ(rings.size(), c.ring ? 1u : 0u);
        if (!c.ring) continue;
        // Only a case with a ring gets here, so lvl is 1 or more and names a planet: 3 becomes
        // planeta3.
        const auto p = entityOf(d, "planeta" + std::to_string(static_cast<int>(c.lvl)));
        EXPECT_EQ(rings[0]["x"], p["x"]);
        EXPECT_EQ(rings[0]["y"], p["y"]);
        EXPECT_EQ(rings[0]["depth"], -3);
    }
}

TEST(MenuPlanets, OneRingFollowsTheChoiceAndGoesWithIt)
{
    // The ring goes by lvl, not by the press: choosing planet 3 moves it there, and lvl 16 written
    // directly carries it to planet 16 at 1900.
    const auto run = menu({"dostup1=1", "stepen1=1", "stepen2=1"})
                         .play(
                             "wait 2\ntap 100 340\nwait 1\ndump\ntap 300 340\nwait 1\ndump\n"
                             "set lvl 16\nwait 1\ndump\ntap 50 680\nwait 1\ndump\n");
    const auto& d = run.dumps();
    EXPECT_EQ(entityOf(d[0], "kolco")["x"], 100);
    EXPECT_EQ(entityOf(d[1], "kolco")["x"], 300);
    // It follows the chosen planet out of the view as well.
    EXPECT_EQ(entityOf(d[2], "kolco")["x"], 1900);
    // A press on an arrow clears the choice, even on the disabled one.
    EXPECT_EQ(d[3]["globals"]["lvl"], 0);
    EXPECT_EQ(entitiesOf(d[3], "kolco").size(), 0u);
}

// -- buttons -------------------------------------------------------------------

constexpr const char* kTapPlay = "tap 105 1085\nwait 1\n";

TEST(MenuButtons, PlayStartsTheChosenOpenedLevelOrTheTutorialAndNeverBoth)
{
    // before is played ahead of the tap on play; tapPlay is off for the case that does its own
    // press and slide.
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        std::string before;
        const char* goes;  // the screen play leads to, or null to stay on the menu
        bool tapPlay = true;
    } cases[] = {
        {"a first play", {}, "", "roomobuchenie"},
        {"after the tutorial with an opened planet",
         {"obuchenie=1", "dostup1=1", "turnir=1"},
         "tap 100 340\nwait 1\n",
         "room0"},
        {"after the tutorial with nothing chosen", {"obuchenie=1", "dostup1=1"}, "", nullptr},
        {"after the tutorial with a locked planet", {"obuchenie=1", "dostup1=1"}, "tap 300 340\nwait 1\n", nullptr},
        // Fixed: ratings and the tutorial passed but the tutorial flag missing asked for
        // both screens and flew the level with the tutorial's camera.
        {"ratings without the tutorial flag", {"dostup1=1", "stepen1=2"}, "tap 100 340\nwait 1\n", "roomobuchenie"},
        {"a press that began elsewhere",
         {"obuchenie=1", "dostup1=1"},
         "tap 100 340\nwait 1\npress 300 900\nwait 1\nmove 105 1085\nwait 1\nrelease 105 1085\n",
         nullptr,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto script = "wait 2\n" + c.before + (c.tapPlay ? kTapPlay : "") + "dump\n";
        const auto run = menu(c.sets).play(script);
        const auto& d = run.dumps().at(0);
        // The tutorial screen may not be registered, so asking counts even when the runtime turns
        // it down. c.goes is tested first because a null must not reach std::string.
        EXPECT_EQ(askedFor(run, "roomobuchenie"), c.goes && std::string(c.goes) == "roomobuchenie") << run.err;
        EXPECT_EQ(d["room"] == "room0", c.goes && std::string(c.goes) == "room0");
        if (!c.goes) {
            EXPECT_EQ(d["room"], "menu");
            // An empty error text shows that no screen was even asked for.
            EXPECT_EQ(run.err, "");
        }
        if (d["room"] == "room0") {
            EXPECT_EQ(d["globals"]["lvl"], 1);
            // The one case that gets to room0 enters with turnir=1, so 0 here means that it was
            // cleared on the way.
            EXPECT_EQ(d["globals"]["turnir"], 0);
        }
    }
}

TEST(MenuButtons, TheRefusalOfAScreenThatIsNotThereIsSaidOnce)
{
    const auto run = menu().play("wait 2\ntap 495 925\nwait 1\ntap 495 925\nwait 1\ndump\n");
    // The message can be checked only while the settings screen is not registered; once it is, the
    // tap goes there and the test steps aside.
    if (run.dumps().at(0)["room"] != "menu") GTEST_SKIP() << "the settings screen is there";
    // Two taps were made; comparing the whole text also proves that the second adds nothing.
    EXPECT_EQ(run.err, "jetfall: there is no screen roomsetting yet; staying on menu\n");
}

TEST(MenuButtons, ThePlayButtonIsGoldUntilTheTutorialIsPassedExceptWhileHeld)
{
    // idle is the look while nobody touches the button, held the one under the finger.
    struct Case {
        std::vector<std::string> sets;
        const char *idle, *held;
    } cases[] = {
        {{}, "play_button_sprgold", "play_button_spr1"},
        {{"dostup1=1"}, "play_button_spr", "play_button_spr1"},
    };
    for (const auto& c : cases) {
        const auto run = menu(c.sets).play(
            "wait 1\ndump\nwait 1\ndump\npress 105 1085\nwait 2\ndump\nmove 300 300\n"
            "wait 1\ndump\nrelease 300 300\nwait 1\ndump\n");
        // The dumps follow one finger: frame 1, frame 2, held, slid off with the finger still
        // down, and lifted. aktiv reads 1 in the first and 0 in the second.
        const auto& d = run.dumps();
        SCOPED_TRACE(c.idle);
        EXPECT_EQ(entityOf(d[0], "play_button")["look"], c.idle) << "from its creation";
        EXPECT_EQ(entityOf(d[0], "play_button")["fields"]["aktiv"], 1);
        EXPECT_EQ(entityOf(d[1], "play_button")["look"], c.idle);
        EXPECT_EQ(entityOf(d[1], "play_button")["fields"]["aktiv"], 0);
        EXPECT_EQ(entityOf(d[2], "play_button")["look"], c.held);
        EXPECT_EQ(entityOf(d[2], "play_button")["fields"]["nazatie"], 1);
        // Leaving restores the normal look; gold comes back once the finger is up.
        EXPECT_EQ(entityOf(d[3], "play_button")["look"], "play_button_spr");
        EXPECT_EQ(entityOf(d[3], "play_button")["fields"]["nazatie"], 0);
        EXPECT_EQ(entityOf(d[4], "play_button")["look"], c.idle);
    }
}

TEST(MenuButtons, TheShopOpensOnlyAfterTheTutorialAndTheSettingsAlways)
{
    // The shop waits for obuchenie and opens without dostup1 being set; the settings have no
    // condition at all.
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        std::string tap;
        const char* asked;  // the screen asked for, or null
    } cases[] = {
        {"shop before the tutorial", {}, "tap 105 925\n", nullptr},
        {"shop after the tutorial", {"obuchenie=1"}, "tap 105 925\n", "magaz"},
        {"settings on a first launch", {}, "tap 495 925\n", "roomsetting"},
        {"settings pressed elsewhere", {}, "press 300 300\nwait 1\nmove 495 925\nwait 1\nrelease 495 925\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = menu(c.sets).play("wait 2\n" + c.tap + "wait 1\ndump\n");
        if (c.asked) {
            EXPECT_TRUE(askedFor(run, c.asked)) << run.err;
        } else {
            EXPECT_EQ(run.dumps().at(0)["room"], "menu");
            EXPECT_EQ(run.err, "");
        }
    }
    // Sliding off gives the button its normal look back while the finger is still down.
    const auto run = menu({"obuchenie=1"}).play("wait 2\npress 105 925\nwait 1\ndump\nmove 300 300\nwait 1\ndump\n");
    EXPECT_EQ(entityOf(run.dumps()[0], "buttonmagaz")["look"], "buttonmagazspr2");
    EXPECT_EQ(entityOf(run.dumps()[1], "buttonmagaz")["look"], "buttonmagazspr1");
    EXPECT_EQ(entityOf(run.dumps()[1], "buttonmagaz")["fields"]["nazatie"], 0);
}

// -- the Back key --------------------------------------------------------------

TEST(MenuBack, BackOnTheMenuClosesTheGameWithTheQuitSave)
{
    const auto dir = freshDir();
    const auto run = testsupport::play(
        {"--start", "menu", "--save-dir", dir.string(), "--set", "kolvokriptonit=777", "--set", "muz=0"},
        "wait 5\nkey back\nwait 10\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.dumps().empty()) << "nothing runs after the close";
    // The Back key is handled in the frame after the five waited, frame 6, and the ten frames and
    // the dump that follow are never played.
    ASSERT_FALSE(run.having("closed").empty());
    EXPECT_EQ(run.having("closed")[0]["frame"], 6);
    // The close writes the stars file in the save folder. at() throws when a section or key is
    // missing, so a save that left one out fails the test as well.
    const auto stars = rt::IniStore::parse(readFile(dir / "stars"));
    EXPECT_EQ(stars.at("kriptonit").at("kript"), "777");
    EXPECT_EQ(stars.at("zvuk").at("muz"), "0");
}

TEST(MenuBack, BackTakesTheWayBackOfTheResultScreenAndTheGameOverButNotOfAFlight)
{
    const auto dir = freshDir();
    // Back is pressed twice, after 100 frames and some 50 later. The first must change nothing;
    // the second leaves for the menu, and the save then holds the 100 it began with plus the 9 of
    // schet, added once: 109.
    auto result = testsupport::play({"--start", "room1", "--save-dir", dir.string(), "--set", "lvl=2", "--set",
                                     "schet=9", "--set", "kolvokriptonit=100"},
                                    "wait 100\nkey back\nwait 1\ndump\nwait 50\nkey back\nwait 1\ndump\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.dumps()[0]["room"], "room1") << "no way back before the buttons come";
    EXPECT_EQ(result.dumps()[1]["room"], "menu");
    EXPECT_EQ(rt::IniStore::parse(readFile(dir / "stars")).at("kriptonit").at("kript"), "109");

    const auto flying = flighttest::room0({"lvl=0"}).play("wait 5\nkey back\nwait 2\ndump\n");
    EXPECT_EQ(flying.dumps().at(0)["room"], "room0");
    EXPECT_TRUE(flying.having("closed").empty());

    // Ends a flight quickly: the astronaut is held in place, set to y 600 and left with no hit
    // points, and two frames later the game over is up to take the Back key.
    const std::string die = std::string(flighttest::kHover) + "poke astronavt y 600\npoke objCamera yTo 600\n" +
                            "poke astronavt hp 0\nwait 2\n";
    const auto over = flighttest::room0({"lvl=0"}).play(die + "key back\nwait 1\ndump\n");
    EXPECT_EQ(over.dumps().at(0)["room"], "menu");
}

}  // namespace

// Play with no planet chosen goes nowhere, as before, but says why on the empty planet
// plate for two seconds; with a planet chosen it starts the level and says nothing.
TEST(MenuButtons, PlayWithNoPlanetChosenAsksForOneOnThePlanetPlate)
{
    // Counts the drawn copies of the request, outline included, so 0 means it is not shown and 5
    // that it is drawn whole.
    const auto hint = [](const json& draws) {
        int copies = 0;
        for (const auto& t : textsOf(draws))
            if (t["text"] == "Выберите планету" && t["font"] == "font01") ++copies;
        return copies;
    };
    // The first draws comes before play is tapped, the second in the frame of the release; the
    // wait of 118 ends on the last frame that shows the text, and the next frame is the first
    // without it. Then planet 1 is chosen, and the same tap on play starts the level.
    const auto run = menu({"obuchenie=1", "dostup1=1"})
                         .play("wait 2\ndraws\ntap 105 1085\nwait 1\ndump\ndraws\nwait 118\ndraws\nwait 1\ndraws\n"
                               "tap 100 340\nwait 1\ntap 105 1085\nwait 1\ndump\ndraws\n");
    ASSERT_EQ(run.dumps().size(), 2u);
    EXPECT_EQ(run.dumps()[0]["room"], "menu");
    EXPECT_EQ(run.dumps()[0]["globals"]["lvl"], 0);
    const auto& draws = run.draws();
    // The counts are asserted because the checks below pick dumps and draws by index.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(hint(draws[0]), 0);
    EXPECT_EQ(hint(draws[1]), 5) << "four outline copies and the text, from the frame of the release";
    EXPECT_TRUE(hasText(textsOf(draws[1]), "Выберите планету", 235, 182));
    EXPECT_EQ(hint(draws[2]), 5) << "the 120th frame";
    EXPECT_EQ(hint(draws[3]), 0);
    EXPECT_EQ(run.dumps()[1]["room"], "room0");
    EXPECT_EQ(hint(draws[4]), 0);
}
