// The soak's checks against faults planted in the game while it plays: each planted
// fault must be reported, and the same play without it reports nothing. A test program
// of its own, so that nothing planted here can reach the game's other tests.
#include "app/soak.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Plays the game through the soak with a callback that changes its state, its entities or its save
// folder, then looks at the first violation reported. The fault table gives each callback the text
// its report must contain, and playWith runs them all with the same seed and limits. The second
// test makes that run with no callback and expects silence, which ties the reports of the first to
// what was planted.
struct Fault {
    const char* name;
    const char* reported;  // a piece of the violation's text
    std::function<void(app::GameHost&)> plant;
};

// Plays until the first violation, at most long enough to reach a flight and its end.
app::SoakReport playWith(std::function<void(app::GameHost&)> plant, const std::filesystem::path& saves)
{
    app::SoakSettings s;
    s.minutes = 10;
    // The faultless play must reach exactly this count, so no other limit may end it first.
    s.frames = 40000;
    s.seed = 11;
    s.assets = JETFALL_ASSETS_DIR;
    s.saveDir = saves;
    s.afterFrame = std::move(plant);
    s.stopAtViolation = true;
    return app::soak(s);
}

bool on(app::GameHost& h, const char* screen)
{
    return h.runtime().room().name() == screen;
}

TEST(SoakChecks, ReportEachPlantedFault)
{
    std::filesystem::path saves;
    const Fault faults[] = {
        {"a count made negative", "kolvokriptonit is",
         [](app::GameHost& h) {
             if (h.runtime().frame() == 400) h.state().g.kolvokriptonit = -3;
         }},
        {"a second black hole", "entities of the single kind dira",
         [](app::GameHost& h) {
             // Creates one only while exactly one stands, so the kind does not pile up frame after
             // frame.
             if (on(h, "room0") && h.runtime().room().count("dira") == 1) h.runtime().room().create("dira", 0, 0, 0);
         }},
        {"bonuses handed out by the result screen", "bonus2 changed",
         [](app::GameHost& h) {
             if (on(h, "room1")) h.state().g.bonus2 += 1;
         }},
        {"a rating raised on the menu", "stepen4 changed",
         [menuFrames = 0](app::GameHost& h) mutable {
             // Counts frames in a row on the menu and drops to 0 on leaving it, so the rating is
             // written at the 30th frame of a stay.
             menuFrames = on(h, "menu") ? menuFrames + 1 : 0;
             if (menuFrames == 30) h.state().g.stepen[4] = 3;
         }},
        {"hit points held below zero", "hp is -1",
         [](app::GameHost& h) {
             if (on(h, "room0"))
                 if (rt::Entity* a = h.runtime().room().first("astronavt")) {
                     // Visits the entity's fields by name and gets numbers by reference, so hp can
                     // be overwritten without naming the entity's type.
                     struct Poke final : rt::FieldVisitor {
                         void field(std::string_view n, double& v) override
                         {
                             if (n == "hp") v = -1;
                         }
                         void field(std::string_view, std::string&) override {}
                     } poke;
                     a->fields(poke);
                 }
         }},
        {"a save file torn after its write", "reads back as",
         [&saves](app::GameHost& h) {
             // The folder is captured by reference and read only now, after the loop has assigned
             // it. The temporary stream closes at the end of the statement, so the torn text is on
             // disk before play goes on.
             if (h.runtime().frame() == 300) std::ofstream(saves / "stars") << "[star1]\nstar3=tr\n";
         }},
        {"a rating out of its range", "stepen9 is",
         [](app::GameHost& h) {
             if (on(h, "room0")) h.state().g.stepen[9] = 6;
         }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        saves = testsupport::freshDir();
        const app::SoakReport report = playWith(f.plant, saves);
        // Stops here when nothing was caught, since front() on an empty list is undefined.
        ASSERT_GE(report.violations, 1u) << "not caught in " << report.frames << " frames";
        EXPECT_NE(report.firstViolations.front().find(f.reported), std::string::npos) << report.firstViolations.front();
    }
}

TEST(SoakChecks, ThePlayWithoutAFaultBreaksNoRule)
{
    const app::SoakReport report = playWith(nullptr, testsupport::freshDir());
    EXPECT_EQ(report.violations, 0u) << (report.firstViolations.empty() ? "" : report.firstViolations.front());
    EXPECT_EQ(report.frames, 40000u);
    EXPECT_GT(report.screens.count("room0"), 0u) << "the play reaches a flight";
    EXPECT_GT(report.screens.count("room1"), 0u) << "and a result screen";
    EXPECT_GT(report.saves, 0u);
    EXPECT_GT(report.checks, report.frames);
}

}  // namespace
