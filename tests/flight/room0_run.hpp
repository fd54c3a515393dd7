// Plays a campaign level on the headless runner with a fresh save folder: the tutorial
// done, level 1 unless the test says otherwise.
#pragma once
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flighttest {

using nlohmann::json;

struct Room0 {
    std::vector<std::string> sets = {"lvl=1", "obuchenie=1"};
    std::vector<std::string> extra;
    std::string saveDir;

    testsupport::Run play(const std::string& script) const
    {
        std::vector<std::string> args = {"--start", "room0", "--save-dir",
                                         saveDir.empty() ? testsupport::freshDir().string() : saveDir};
        return testsupport::playScreen(args, sets, extra, script);
    }
};

inline Room0 room0(std::vector<std::string> moreSets = {})
{
    Room0 r;
    r.sets.insert(r.sets.end(), moreSets.begin(), moreSets.end());
    return r;
}

using testsupport::countOf;
using testsupport::dumpEach;
using testsupport::fieldsOf;

// Holds the astronaut where it is: "jetting" with no jet left neither falls nor moves.
inline const char* kHover = "poke astronavt a 1\npoke astronavt rasst 0\n";

}  // namespace flighttest
