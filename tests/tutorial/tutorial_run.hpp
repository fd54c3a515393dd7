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
        std::vector<std::string> args = {"--start",    "roomobuchenie",
                                         "--seed",     seed,
                                         "--save-dir", saveDir.empty() ? testsupport::freshDir().string() : saveDir};
        return testsupport::playScreen(args, sets, {}, script);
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

// From step 5 to step 6.5 on a fixed stage: after the first jet the astronaut hovers at
// (300, 700) under a camera held there, so it stands at the view point (300, 600); the
// asteroid falls straight onto it, freezes the flight and 50 frames later step 6.5 stands.
inline const char* kToStep65 =
    "tap 300 900\nwait 34\n"
    "poke astronavt1 a 1\npoke astronavt1 rasst 0\npoke astronavt1 x 300\npoke astronavt1 y 700\n"
    "poke objCamera x 300\npoke objCamera y 700\npoke objCamera xTo 300\npoke objCamera yTo 700\n"
    "wait 166\npoke asteroid1obuch direction 270\npoke asteroid1obuch x 300\nwait 120\n";

using testsupport::countOf;
using testsupport::dumpEach;
using testsupport::fieldsOf;
using testsupport::num;

inline double step(const json& dump)
{
    return num(dump["globals"]["shagobuch"]);
}

}  // namespace tutorialtest
