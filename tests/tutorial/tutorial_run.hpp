// Plays the tutorial screen on the headless runner with a fresh save folder, as a new
// player meets it, and the scripts that walk it to its steps.
#pragma once
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tutorialtest {

using nlohmann::json;

struct Tutorial {
    std::vector<std::string> sets;
    std::string saveDir;
    std::string seed = "1";

    testsupport::Run play(const std::string& script) const
    {
        std::vector<std::string> args = {"--start", "roomobuchenie", "--seed", seed, "--save-dir",
                                         saveDir.empty() ? testsupport::freshDir().string() : saveDir};
        for (const auto& s : sets) {
            args.push_back("--set");
            args.push_back(s);
        }
        auto run = testsupport::play(args, script);
        EXPECT_EQ(run.status, 0) << run.err;
        return run;
    }
};

inline Tutorial tutorial(std::vector<std::string> sets = {})
{
    Tutorial t;
    t.sets = std::move(sets);
    return t;
}

// Releases on the next button of steps 1 to 4, each where its step places it; the view
// has settled on the still astronaut by then. Ends at step 5.
inline const char* kToStep5 =
    "wait 50\ntap 440 445\nwait 1\ntap 400 295\nwait 1\ntap 485 290\nwait 1\ntap 400 880\nwait 1\n";

// From step 5: the first jet, up from a press below the astronaut.
inline const char* kFirstJet = "tap 300 900\n";

inline double num(const json& j) { return j.get<double>(); }
inline double step(const json& dump) { return num(dump["globals"]["shagobuch"]); }
inline json fieldsOf(const json& dump, const std::string& kind) { return testsupport::entityOf(dump, kind)["fields"]; }
inline std::size_t countOf(const json& dump, const std::string& kind)
{
    return testsupport::entitiesOf(dump, kind).size();
}
inline std::string dumpEach(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "wait 1\ndump\n";
    return s;
}

}  // namespace tutorialtest
