// Every save group writes its keys, and what it writes reads back unchanged.
#include "core/boot.hpp"
#include "core/quit_save.hpp"
#include "core/saves.hpp"
#include "game/game.hpp"
#include "platform/looks.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <fstream>

using testsupport::freshDir;
using testsupport::readFile;

namespace {

// The literals are repeated by hand in the case table of EachGroupWritesOnlyItsKeys, as
// kript=123457, bonus2=17, color=7 or sav.sav=12, so a value changed here must be changed there
// too.
core::Profile sample()
{
    core::Profile g;
    g.setDefaults();
    // The ratings sit at indexes 1 to 16. The remainder gives 1, 2, 3, 4, 5, 0 and starts again,
    // so stepen[6] is 0 and stepen[16] is 4.
    for (int n = 1; n <= 16; ++n) g.stepen[n] = n % 6;
    g.kolvokriptonit = 123457;
    g.bonus1 = 0;
    g.bonus2 = 17;
    g.bonus3 = 2;
    g.registr = 0;
    // Quotes, an equals sign, a semicolon and brackets are syntax in an INI file, so the round
    // trip holds only if the store keeps them as part of the value.
    g.nameplayer = "Пилот \"Ace\" = 1; [x]";
    g.emailplayer = "pilot+1@example.org";
    g.muz = 0;
    g.zvuk = 1;
    g.colorvsp = 7;
    g.obuchenie = 1;
    g.dostup1 = 1;
    g.popitka = 12;
    g.popitka1 = 24;
    return g;
}

// The six savers write to one store in turn, and bootProfile then fills a separate profile. A
// saver that dropped what an earlier one had written would therefore fail here too, not just one
// that wrote a wrong value.
TEST(Saves, EverySavedValueReadsBackUnchanged)
{
    const auto dir = freshDir();
    rt::IniStore store(dir);
    const core::Profile g = sample();
    core::progressSave(g, store);
    core::settingsSave(g, store);
    core::tutorialEndSave(g, store);
    core::nicknameSave(g, store);
    core::emailSave(g, store);
    core::counterSave(g, store);

    core::Profile back;
    core::bootProfile(back, store);
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(back.stepen[n], g.stepen[n]) << n;
    EXPECT_EQ(back.kolvokriptonit, g.kolvokriptonit);
    EXPECT_EQ(back.bonus1, g.bonus1);
    EXPECT_EQ(back.bonus2, g.bonus2);
    EXPECT_EQ(back.bonus3, g.bonus3);
    EXPECT_EQ(back.registr, g.registr);
    EXPECT_EQ(back.nameplayer, g.nameplayer);
    EXPECT_EQ(back.emailplayer, g.emailplayer);
    EXPECT_EQ(back.muz, g.muz);
    EXPECT_EQ(back.zvuk, g.zvuk);
    EXPECT_EQ(back.colorvsp, g.colorvsp);
    EXPECT_EQ(back.obuchenie, g.obuchenie);
    EXPECT_EQ(back.dostup1, g.dostup1);
    EXPECT_EQ(back.popitka, g.popitka);
    EXPECT_EQ(back.popitka1, g.popitka1);
}

// Each row runs one saver in an empty directory, so what the file holds comes from that saver. The
// entries are plain substrings of the whole text: an absent "star1" also rules out star10 to
// star16, and "kript" rules out both the section and the key.
TEST(Saves, EachGroupWritesOnlyItsKeys)
{
    struct Case {
        const char* name;
        void (*save)(const core::Profile&, rt::IniStore&);
        // Relative to the case's directory. counterSave writes two files, so it has one row for
        // each.
        const char* file;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"progress", core::progressSave, "stars", {"[star1]", "star16=", "[kriptonit]", "kript=", "bonus3="},
         {"star17", "[zvuk]", "registr", "obuch"}},
        {"kryptonite", core::kryptoniteSave, "stars", {"[kriptonit]", "kript=123457"}, {"star1", "bonus1"}},
        {"settings", core::settingsSave, "stars", {"[zvuk]", "muz=0", "zvuk=1", "[color]", "color=7"}, {"kript", "star"}},
        {"tutorial end", core::tutorialEndSave, "stars", {"bonus1=0", "bonus2=17", "obuch=1", "dostup1=1"}, {"kript"}},
        {"nickname", core::nicknameSave, "stars", {"[registr1]", "registr1=0", "[registr2]"}, {"registr3", "kript"}},
        {"e-mail", core::emailSave, "stars", {"registr1=0", "[registr3]", "pilot+1@example.org"}, {"registr2"}},
        {"counter", core::counterSave, "sav.sav", {"[sav.sav]", "sav.sav=12"}, {}},
        {"counter", core::counterSave, "sar.sar", {"[sar.sar]", "sar.sar=24"}, {}},
    };
    for (const Case& c : cases) {
        const auto dir = freshDir();
        rt::IniStore store(dir);
        c.save(sample(), store);
        const std::string text = readFile(dir / c.file);
        for (const auto& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.name << " lacks " << p << "\n" << text;
        for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.name << " has " << a << "\n" << text;
    }
}

TEST(Saves, QuitSaveKeepsProgressAndSettingsExceptInTheTutorialAndTheSplash)
{
    std::string error;
    auto looks = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
    ASSERT_TRUE(looks) << error;
    for (const char* screen : {"menu", "roomobuchenie", "splash"}) {
        const auto dir = freshDir();
        rt::IniStore store(dir);
        core::GameState state;
        state.g = sample();
        // The runtime gets pointers to looks, store and state, so these are declared before it and
        // are destroyed after it.
        rt::Runtime runtime(rt::Services{&*looks, nullptr, nullptr, &store, nullptr}, 1);
        runtime.user = &state;
        game::registerKinds(runtime.kinds());
        game::addScreens(runtime);
        // An empty screen stands in when addScreens has registered none of that name, so that
        // start has something to open.
        if (!runtime.findScreen(screen)) runtime.addScreen({screen, {}});
        state.g.setDefaults();
        state.g.kolvokriptonit = 4321;
        state.g.stepen[4] = 5;
        state.g.colorvsp = 2;
        runtime.start(screen);
        state.g.setDefaults();  // the splash's kontr has just run
        state.g.kolvokriptonit = 4321;
        state.g.stepen[4] = 5;
        state.g.colorvsp = 2;
        core::quitSave(runtime);
        core::Profile back;
        core::bootProfile(back, store);
        if (std::string(screen) == "menu") {
            EXPECT_EQ(back.kolvokriptonit, 4321);
            EXPECT_EQ(back.stepen[4], 5);
            EXPECT_EQ(back.colorvsp, 2);
        } else {
            // The directory began empty, so a missing file proves that quitSave wrote no group at
            // all to it, not even defaults.
            EXPECT_FALSE(std::filesystem::exists(dir / "stars")) << screen;
        }
    }
}

// A "stars" that has grown to the size limit, saved again: the next launch still reads
// every rating, and the texts go to the file no longer than the registration takes.
TEST(Saves, ABigFileSavedAgainStaysReadable)
{
    const auto dir = freshDir();
    {
        // The inner scope closes the stream, so the whole text is on disk before the store is
        // made.
        std::ofstream f(dir / "stars", std::ios::binary);
        // The text around the filler takes 30 bytes, which leaves the file 70 bytes below the
        // limit. The sixteen ratings need more room than that.
        f << "[color]\ncolor=6\n[aaa]\nnote=\"" << std::string(rt::IniStore::kMaxFileSize - 100, 'n') << "\"\n";
    }
    rt::IniStore store(dir);
    core::Profile g = sample();
    // Forty letters go in and thirty come back. The search of the raw file for 31 in a row shows
    // that the cut is made when writing, not when reading.
    g.nameplayer = std::string(40, 'N');
    core::progressSave(g, store);
    core::nicknameSave(g, store);
    EXPECT_FALSE(store.lastWriteFailed());
    EXPECT_LE(std::filesystem::file_size(dir / "stars"), rt::IniStore::kMaxFileSize);
    core::Profile back;
    core::bootProfile(back, store);
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(back.stepen[n], g.stepen[n]) << n;
    EXPECT_EQ(back.kolvokriptonit, g.kolvokriptonit);
    // sample() holds 7, so reading 6 shows that neither saver put its profile's colour over the
    // one in the file.
    EXPECT_EQ(back.colorvsp, 6);
    EXPECT_EQ(back.nameplayer, std::string(30, 'N'));
    EXPECT_EQ(readFile(dir / "stars").find(std::string(31, 'N')), std::string::npos);
}

}  // namespace
