// Plays one of the menu's side screens (shop, settings, roulette) on the headless runner
// with its own save folder, and reads what the screen left in the save file.
#pragma once
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace screentest {

using nlohmann::json;

struct Screen {
    explicit Screen(std::string screen, std::vector<std::string> globals = {}, std::vector<std::string> options = {},
                    std::filesystem::path dir = testsupport::freshDir())
        : start(std::move(screen)), sets(std::move(globals)), extra(std::move(options)), saveDir(std::move(dir))
    {
    }

    std::string start;
    std::vector<std::string> sets;
    std::vector<std::string> extra;
    std::filesystem::path saveDir;

    testsupport::Run play(const std::string& script) const
    {
        return testsupport::playScreen({"--start", start, "--save-dir", saveDir.string()}, sets, extra, script);
    }
    std::string stars() const { return testsupport::readFile(saveDir / "stars"); }
};

// A press and, one frame later, a release at the same point: the release happens in
// the second of the two frames this runs.
inline std::string click(double x, double y)
{
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "press " + at + "\nwait 1\nrelease " + at + "\nwait 1\n";
}

using testsupport::fieldsOf;
using testsupport::num;

// The names of the sprites a draws line holds, in drawing order.
inline std::vector<std::string> spriteLooks(const json& draws)
{
    std::vector<std::string> out;
    for (const auto& d : draws["draws"])
        if (d.contains("look") && d.value("type", "") == "sprite") out.push_back(d["look"]);
    return out;
}

}  // namespace screentest
