// The settings screen: its layout, the music and sound switches with their 5-frame rest,
// the music they start and stop, the flash colour cycle, a damaged colour number, and
// the exit's save, read back by a level that follows the saved sound flag.
#include "shop/screen_run.hpp"

#include "core/boot.hpp"
#include "core/game_entity.hpp"
#include "core/quit_save.hpp"
#include "core/saves.hpp"
#include "game/game.hpp"
#include "platform/audio/audio.hpp"
#include "platform/looks.hpp"
#include "platform/storage/ini_store.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace screentest;
using testsupport::entityOf;

namespace {

// The first test checks these positions against the room's entities. Several scripts also spell
// them out as literals, such as press 440 260, so a layout change has to be made in both places.
constexpr double kButtonX = 440, kMusicY = 260, kSoundY = 420, kColourY = 590;
constexpr double kExitX = 300, kExitY = 1080;

// An entry of sets is a name=value pair, such as muz=0, for a global held in memory. With none
// given, the tests find music and sound on and the colour number at 3.
Screen settings(std::vector<std::string> sets = {})
{
    return Screen("roomsetting", std::move(sets));
}

// Joins the calls of the run's sounds lines into one list, in order. Which line reported a call is
// lost, so tests that care about the moment index run.sounds() instead.
std::vector<json> soundCalls(const testsupport::Run& run)
{
    std::vector<json> out;
    for (const auto& line : run.sounds())
        for (const auto& s : line["sounds"]) out.push_back(s);
    return out;
}

// The tint the colour button was drawn with in a draws line.
json colourTint(const json& draws)
{
    // A text draw may carry no look, so value() supplies an empty one; indexing a const json with
    // a missing key is not allowed.
    for (const auto& d : draws["draws"])
        if (d.value("look", "") == "buttoncolorspr") return d["tint"];
    // Null equals no colour number, so a button that was not drawn fails the caller's comparison.
    return nullptr;
}

int countOp(const std::vector<json>& calls, const std::string& op, const std::string& name)
{
    int n = 0;
    // The comparison adds 0 or 1. Both keys are read by index from a const object, so a recorded
    // call has to carry op and name.
    for (const auto& c : calls) n += c["op"] == op && c["name"] == name;
    return n;
}

TEST(Settings, ScreenHoldsItsButtonsInFrontOfTheBackdropAndDrawsNoText)
{
    const auto run = settings().play("wait 1\ndump\ndraws\n");
    const auto d = run.dumps().at(0);
    EXPECT_EQ(entityOf(d, "controller_setting")["depth"], 0);
    // A smaller depth is drawn later and so lies nearer: the four buttons at -2 cover the
    // controller at 0, and the astronaut at -4 floats in front of both.
    const struct {
        const char* kind;
        double x, y, depth;
        const char* look;
    } placed[] = {{"buttonzvuk1", kButtonX, kMusicY, -2, "sprbuttzvukon"},
                  {"buttonzvuk2", kButtonX, kSoundY, -2, "sprbuttzvukon"},
                  {"buttoncolor", kButtonX, kColourY, -2, "buttoncolorspr"},
                  {"exit_button11", kExitX, kExitY, -2, "sprbuttonmenu"}};
    for (const auto& p : placed) {
        const auto e = entityOf(d, p.kind);
        EXPECT_EQ(e["x"], p.x) << p.kind;
        EXPECT_EQ(e["y"], p.y) << p.kind;
        EXPECT_EQ(e["depth"], p.depth) << p.kind;
        EXPECT_EQ(e["look"], p.look) << p.kind;
    }
    EXPECT_EQ(entityOf(d, "astronautmenu1")["depth"], -4);

    const auto looks = spriteLooks(run.draws().at(0));
    // This has to stop the test on failure, because begin() + 5 on a shorter list would run past
    // its end.
    ASSERT_GE(looks.size(), 5u);
    // The controller's pictures come first (it stands deepest), the colour dish before its button.
    EXPECT_EQ(std::vector<std::string>(looks.begin(), looks.begin() + 5),
              (std::vector<std::string>{"sprmenuturnira", "sprmuz", "sprzvuk", "spro2", "sprbuttcolor"}));
    for (const auto& call : run.draws().at(0)["draws"]) EXPECT_NE(call["type"], "text");
}

TEST(Settings, FloatingAstronautCirclesItsOvalAndStartsTheMusicOnlyWhenOn)
{
    const auto run = settings().play("sounds\nwait 300\ndump\nwait 300\ndump\n");
    // The only sounds line stands before any wait, so the single loop call comes from the start of
    // the room and not from a later frame.
    auto calls = soundCalls(run);
    EXPECT_EQ(countOp(calls, "loop", "fon1"), 1);
    EXPECT_EQ(calls.size(), 1u);
    // A quarter of the way round after 300 frames (90 degrees), halfway after 600.
    const auto quarter = entityOf(run.dumps().at(0), "astronautmenu1");
    // The angle d grows by 0.3 degrees a frame, so 300 frames give 90. The points lie on an oval
    // around (300, 780) with half axes 20 and 50: at 90 degrees y is 780 - 50 = 730, at 180
    // degrees x is 300 - 20 = 280. The tolerance absorbs the rounding, as 0.3 has no exact binary
    // form.
    EXPECT_NEAR(num(quarter["fields"]["d"]), 90, 1e-9);
    EXPECT_NEAR(num(quarter["x"]), 300, 1e-9);
    EXPECT_NEAR(num(quarter["y"]), 730, 1e-9);
    const auto half = entityOf(run.dumps().at(1), "astronautmenu1");
    EXPECT_NEAR(num(half["x"]), 280, 1e-9);
    EXPECT_NEAR(num(half["y"]), 780, 1e-9);

    // The wait comes before the sounds line here, so music that started some frames late would be
    // caught too.
    const auto silent = settings({"muz=0"}).play("wait 30\nsounds\n");
    EXPECT_TRUE(soundCalls(silent).empty());
}

TEST(Settings, FromTheMenuTheMusicPlaysOnWithoutARestartAndBack)
{
    // The menu's astronaut starts the music; the settings' one finds it playing.
    const auto on = Screen("menu").play("wait 45\ntap 495 925\nwait 1\ndump\nwait 10\n" + click(kExitX, kExitY) +
                                        "wait 1\ndump\nsounds\n");
    EXPECT_EQ(on.dumps()[0]["room"], "roomsetting");
    EXPECT_EQ(on.dumps()[1]["room"], "menu");
    // The script has one sounds line, at its very end, so the list covers the menu, the settings
    // and the menu again: one loop and no stop over two room changes.
    const auto calls = soundCalls(on);
    EXPECT_EQ(countOp(calls, "loop", "fon1"), 1);
    EXPECT_EQ(countOp(calls, "stop", "fon1"), 0);

    // With the music off nothing plays until the switch turns it on; it then plays on
    // back on the menu.
    const auto off = Screen("menu", {"muz=0"})
                         .play("wait 45\ntap 495 925\nwait 10\nsounds\n" + click(kButtonX, kMusicY) + "sounds\n" +
                               click(kExitX, kExitY) + "wait 60\nsounds\ndump\n");
    // A sounds line reports the calls made since the previous one. Index 0 covers the time before
    // the switch, 1 the switch itself, and 2 the way back to the menu.
    EXPECT_TRUE(off.sounds()[0]["sounds"].empty());
    EXPECT_EQ(countOp(soundCalls(off), "loop", "fon1"), 1);
    EXPECT_EQ(off.sounds()[1]["sounds"].size(), 1u);
    EXPECT_TRUE(off.sounds()[2]["sounds"].empty());
    EXPECT_EQ(off.dumps()[0]["globals"]["muz"], 1);
}

// A click takes two frames and acts in the second, so the first release falls in frame 2. A wait
// of 3 and a click lead to frame 7; a wait of 2 and a click lead to frame 11, one frame before
// that second rest would end.
TEST(Settings, MusicSwitchStopsAndStartsTheTrackAndRestsFiveFrames)
{
    // Releases at frames 2 and 7, 5 frames apart, both switch; a third at frame 11 does not.
    const auto run =
        settings().play("sounds\n" + click(kButtonX, kMusicY) + "dump\nsounds\nwait 3\n" + click(kButtonX, kMusicY) +
                        "dump\nsounds\nwait 2\n" + click(kButtonX, kMusicY) + "dump\nsounds\nwait 10\ndump\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0]["globals"]["muz"], 0);
    EXPECT_EQ(entityOf(d[0], "buttonzvuk1")["look"], "sprbuttzvukoff");
    // While smena is 0 the switch ignores releases; timer 0, set to 5 by the switch, measures that
    // rest.
    EXPECT_EQ(fieldsOf(d[0], "buttonzvuk1")["smena"], 0);
    EXPECT_EQ(entityOf(d[0], "buttonzvuk1")["timers"][0], 5);
    EXPECT_EQ(d[1]["globals"]["muz"], 1);
    EXPECT_EQ(entityOf(d[1], "buttonzvuk1")["look"], "sprbuttzvukon");
    EXPECT_EQ(d[2]["globals"]["muz"], 1) << "a release in the rest after a switch switches nothing";
    // Ten frames after the ignored release the field is 1 again, so a release during the rest does
    // not leave the switch locked.
    EXPECT_EQ(fieldsOf(d[3], "buttonzvuk1")["smena"], 1);

    const auto& s = run.sounds();
    ASSERT_EQ(s.size(), 4u);
    // The whole list is compared, so an extra call or a wrong frame fails as well. Entry 0 holds
    // the loop from the start of the room and is left out here.
    EXPECT_EQ(s[1]["sounds"], json::parse(R"([{"frame":2,"op":"stop","name":"fon1"}])"));
    EXPECT_EQ(s[2]["sounds"], json::parse(R"([{"frame":7,"op":"loop","name":"fon1"}])"));
    EXPECT_TRUE(s[3]["sounds"].empty());
}

TEST(Settings, SwitchesShowTheirPressedLookWhileHeldAndActOnAnyRelease)
{
    // Held over the music switch: the pressed look stays while the finger is down.
    const auto held = settings().play("press 440 260\nwait 10\ndump\nrelease 440 260\nwait 1\ndump\n");
    // The name is the pressed form of the "on" look: ten frames of holding have not switched
    // anything yet, the release does.
    EXPECT_EQ(entityOf(held.dumps()[0], "buttonzvuk1")["look"], "sprbuttzvukon1");
    EXPECT_EQ(entityOf(held.dumps()[1], "buttonzvuk1")["look"], "sprbuttzvukoff");

    // A press that began elsewhere and ends over a switch switches it.
    const auto slid = settings({"muz=0"}).play(
        "press 100 900\nwait 1\nmove 440 420\nwait 1\nrelease 440 420\nwait 1\n"
        "press 100 900\nwait 1\nmove 440 260\nwait 1\nrelease 440 260\nwait 1\n"
        "press 100 900\nwait 1\nmove 440 590\nwait 1\nrelease 440 590\nwait 1\ndump\nsounds\n");
    // The three slides take 3 frames apiece, so their releases are closer together than the
    // 5-frame rest. That all of them count shows that a button rests on its own and does not hold
    // up its neighbours.
    const auto g = slid.dumps().at(0)["globals"];
    EXPECT_EQ(g["zvuk"], 0);
    EXPECT_EQ(g["muz"], 1);
    EXPECT_EQ(g["colorvsp"], 4);
    EXPECT_EQ(entityOf(slid.dumps()[0], "buttonzvuk1")["look"], "sprbuttzvukon");
    EXPECT_EQ(entityOf(slid.dumps()[0], "buttonzvuk2")["look"], "sprbuttzvukoff");
    // The run began with muz=0, so the room started no music and this one loop belongs to the
    // switch.
    EXPECT_EQ(countOp(soundCalls(slid), "loop", "fon1"), 1);
}

TEST(Settings, SoundSwitchLeavesTheMusicPlaying)
{
    const auto run = settings().play("sounds\n" + click(kButtonX, kSoundY) + "dump\nsounds\nwait 6\n" +
                                     click(kButtonX, kSoundY) + "dump\nsounds\n");
    // The wait of 6 before the second click outlasts the rest, so that release switches the sound
    // back on.
    EXPECT_EQ(run.dumps()[0]["globals"]["zvuk"], 0);
    EXPECT_EQ(entityOf(run.dumps()[0], "buttonzvuk2")["look"], "sprbuttzvukoff");
    EXPECT_EQ(run.dumps()[1]["globals"]["zvuk"], 1);
    EXPECT_EQ(run.dumps()[1]["globals"]["muz"], 1);
    // Entry 0 took the loop from the room's start. The later two must be empty: neither switching
    // off nor switching on may stop or restart the track.
    EXPECT_TRUE(run.sounds()[1]["sounds"].empty());
    EXPECT_TRUE(run.sounds()[2]["sounds"].empty());
}

TEST(Settings, ColourStepsThroughTheFlashTableAndRestsFiveFrames)
{
    // From the default 3, each release 6 frames apart: 4 5 6 7 1 2 3, the tint following.
    const unsigned tints[] = {0, 16776960, 255, 65280, 16711680, 16711935, 4235519, 65535};
    // The untouched screen is dumped and drawn first, so dump i + 1 belongs to release i + 1, and
    // seven releases make eight dumps.
    std::string script = "wait 1\ndump\ndraws\n";
    for (int i = 0; i < 7; ++i) script += click(kButtonX, kColourY) + "wait 4\ndump\ndraws\n";
    const auto run = settings().play(script);
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 8u);
    EXPECT_EQ(colourTint(run.draws()[0]), tints[3]);
    // After 7 the number wraps to 1, not 0, so the 0 at the head of tints only fills the unused
    // index.
    const int expected[] = {4, 5, 6, 7, 1, 2, 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(d[i + 1]["globals"]["colorvsp"], expected[i]) << "release " << i + 1;
        EXPECT_EQ(colourTint(run.draws()[i + 1]), tints[expected[i]]) << "release " << i + 1;
    }

    // These releases fall in frames 2 and 6, only 4 apart, so the second is ignored and the number
    // stays at 4 instead of reaching 5.
    const auto quick = settings().play(click(kButtonX, kColourY) + "wait 2\n" + click(kButtonX, kColourY) + "dump\n");
    EXPECT_EQ(quick.dumps()[0]["globals"]["colorvsp"], 4);
}

TEST(Settings, ColourNumberOutsideTheTableKeepsTheTintAndTheNextReleaseSetsOne)
{
    // A number outside the table held in memory: one stored in "stars" reads as the
    // default colour instead, so it comes in through --set.
    for (const char* stored : {"0", "9", "2.5"}) {
        SCOPED_TRACE(stored);
        Screen s = settings({std::string("colorvsp=") + stored});
        const auto run =
            s.play("wait 3\ndraws\n" + click(kButtonX, kColourY) + "dump\ndraws\n" + click(kExitX, kExitY));
        // 16777215 is plain white and not one of the seven table colours, so a wrong lookup cannot
        // pass for it.
        EXPECT_EQ(colourTint(run.draws()[0]), 16777215);
        // The release does not add one to the bad number: 0, 9 and 2.5 all lead to 1, the first
        // entry.
        EXPECT_EQ(run.dumps()[0]["globals"]["colorvsp"], 1);
        EXPECT_EQ(colourTint(run.draws()[1]), 16776960);
        rt::IniStore store(s.saveDir);
        // The default of -1 tells a key that was never written from a stored value.
        EXPECT_EQ(store.readReal("stars", "color", "color", -1), 1);
    }
}

TEST(Settings, ExitWritesTheThreeSettingsAndNothingElseThenGoesToTheMenu)
{
    // These two globals differ from the settings and are changed only in memory. A save that wrote
    // more than the settings would leave them in the store, where the last two checks expect
    // nothing but the default -1.
    Screen s = settings({"kolvokriptonit=77", "stepen1=4"});
    const auto run = s.play(click(kButtonX, kMusicY) + "wait 6\n" + click(kButtonX, kColourY) + "wait 6\n" +
                            "press 300 1080\nwait 1\nrelease 300 1080\nwait 1\ndump\n");
    EXPECT_EQ(run.dumps().at(0)["room"], "menu");
    rt::IniStore store(s.saveDir);
    // The music was switched off, the sound was left alone, and the colour went one step from 3 to
    // 4.
    EXPECT_EQ(store.readReal("stars", "zvuk", "muz", -1), 0);
    EXPECT_EQ(store.readReal("stars", "zvuk", "zvuk", -1), 1);
    EXPECT_EQ(store.readReal("stars", "color", "color", -1), 4);
    EXPECT_EQ(store.readReal("stars", "kriptonit", "kript", -1), -1);
    EXPECT_EQ(store.readReal("stars", "star1", "star1", -1), -1);
}

TEST(Settings, BackKeyLeavesLikeTheExit)
{
    Screen s = settings();
    const auto run = s.play(click(kButtonX, kSoundY) + "key back\nwait 1\ndump\n");
    EXPECT_EQ(run.dumps().at(0)["room"], "menu");
    rt::IniStore store(s.saveDir);
    // Reading the store shows that the back key saved before it left, which the change of room
    // alone would not prove.
    EXPECT_EQ(store.readReal("stars", "zvuk", "zvuk", -1), 0);
}

TEST(Settings, ExitActsOnlyOnAReleaseOfAPressThatBeganOnIt)
{
    Screen s = settings();
    const auto run = s.play(
        // Begun elsewhere, released over the exit.
        "press 100 900\nwait 1\nmove 300 1080\nwait 1\nrelease 300 1080\nwait 1\ndump\n"
        // Begun on it, slid off and back: leaving clears the press.
        "press 300 1080\nwait 1\ndump\nmove 100 900\nwait 1\nmove 300 1080\nwait 1\nrelease 300 1080\nwait 1\n"
        "dump\n");
    // Dump 0 follows the slide onto the exit, dump 1 is taken while it is held, and dump 2 follows
    // the slide away and back. The switches, by contrast, act on a release wherever the press
    // began.
    const auto d = run.dumps();
    EXPECT_EQ(d[0]["room"], "roomsetting");
    EXPECT_EQ(entityOf(d[1], "exit_button11")["look"], "sprbuttonmenu1");
    EXPECT_EQ(fieldsOf(d[1], "exit_button11")["nazatie"], 1);
    EXPECT_EQ(d[2]["room"], "roomsetting");
    EXPECT_EQ(entityOf(d[2], "exit_button11")["look"], "sprbuttonmenu");
    // Neither failed attempt may save, so the run must leave no file at all.
    EXPECT_FALSE(std::filesystem::exists(s.saveDir / "stars"));
}

TEST(Settings, SoundSwitchedOffSilencesTheNextLevelsJetAndHitsButNotTheMusic)
{
    // Kept in a variable because the level below opens the same save folder.
    Screen s = settings();
    const auto off = s.play(click(kButtonX, kSoundY) + "sounds\n" + click(kExitX, kExitY) + "dump\n");
    EXPECT_EQ(off.dumps()[0]["room"], "menu");
    EXPECT_EQ(countOp(soundCalls(off), "stop", "fon1"), 0);

    // The level reads the saved flag: a jet and a hazard hit make no sound.
    Screen level("room0", {"lvl=1", "obuchenie=1"}, {}, s.saveDir);
    const auto run = level.play(
        "sounds\ntap 300 1000\nwait 1\npoke astronavt a 1\npoke astronavt rasst 0\npoke astronavt y 600\n"
        "poke objCamera yTo 600\nwait 60\npoke vragi x 300\npoke vragi y 600\nwait 2\ndump\nsounds\n");
    // The level's own sets do not name zvuk, so this 0 can only have come from the saved settings.
    EXPECT_EQ(run.dumps()[0]["globals"]["zvuk"], 0);
    // Lost health proves that the hit landed; without it the empty sound list would say nothing
    // about hits.
    EXPECT_LT(num(fieldsOf(run.dumps()[0], "astronavt")["hp"]), 5);
    EXPECT_TRUE(soundCalls(run).empty());
}

TEST(Settings, AGameClosedOnTheSettingsScreenKeepsTheSettingsInForce)
{
    std::string error;
    auto looks = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
    ASSERT_TRUE(looks) << error;
    const auto dir = testsupport::freshDir();
    rt::IniStore store(dir);
    rt::RecordedAudio audio;
    core::GameState state;
    // The folder is fresh, so the profile is filled before the room starts without any saved
    // settings.
    core::bootProfile(state.g, store);
    // The runtime is given pointers to the looks, the audio and the store, and next to the state.
    // They are declared before it and so are destroyed after it.
    rt::Runtime runtime(rt::Services{&*looks, nullptr, &audio, &store, nullptr}, 1);
    runtime.user = &state;
    // Kinds and screens have to be registered before start can find the room by its name.
    game::registerKinds(runtime.kinds());
    game::addScreens(runtime);
    ASSERT_TRUE(runtime.start("roomsetting"));
    // A tap on the music switch, then the window closes without the exit.
    runtime.step({true, kButtonX, kMusicY});
    runtime.step({false, kButtonX, kMusicY});
    // If the tap had not switched the music off, the value read back at the end would prove
    // nothing, so the test stops here.
    ASSERT_EQ(state.g.muz, 0);
    core::quitSave(runtime);
    // A second profile is read from the store, so the 0 must have passed through the save and
    // cannot come from the running state.
    core::Profile back;
    back.setDefaults();
    core::loadStars(back, store);
    EXPECT_EQ(back.muz, 0);
}

}  // namespace
