// Plays the menu on the headless runner with a fresh save folder, and reads what it
// drew.
#pragma once
#include "game/game.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menutest {

using nlohmann::json;

struct Menu {
    std::vector<std::string> sets;
    std::string saveDir;
    std::uint64_t seed = 1;

    testsupport::Run play(const std::string& script) const
    {
        std::vector<std::string> args = {"--start",    "menu",
                                         "--seed",     std::to_string(seed),
                                         "--save-dir", saveDir.empty() ? testsupport::freshDir().string() : saveDir};
        // The map as the player can touch it: without the loading cover of its entry,
        // which takes no touch while it stands.
        return testsupport::playScreen(args, sets, {}, "remove loadingbig\n" + script);
    }
};

inline Menu menu(std::vector<std::string> sets = {})
{
    Menu m;
    m.sets = std::move(sets);
    return m;
}

using testsupport::num;

// Whether the game has a kind yet: the shop, settings, roulette, tutorial and
// tournament bring theirs with them.
inline bool registered(const std::string& kind)
{
    rt::KindRegistry kinds;
    game::registerKinds(kinds);
    return kinds.find(kind) != nullptr;
}

// Whether a tap asked for a screen: the game went there, or the runtime said it has no
// such screen yet.
inline bool askedFor(const testsupport::Run& run, const std::string& screen)
{
    for (const auto& d : run.dumps())
        if (d["room"] == screen) return true;
    return run.err.find("no screen " + screen + " ") != std::string::npos;
}

// The text calls of a `draws` line.
inline std::vector<json> textsOf(const json& draws)
{
    std::vector<json> out;
    for (const auto& c : draws["draws"])
        if (c["type"] == "text") out.push_back(c);
    return out;
}

// Whether the text is drawn with its anchor at (x, y) (the copy over the outline).
inline bool hasText(const std::vector<json>& texts, const std::string& text, double x, double y)
{
    for (const auto& t : texts)
        if (t["text"] == text && t["x"] == x && t["y"] == y) return true;
    return false;
}

// The sprite calls of a look in a `draws` line.
inline std::vector<json> spritesOf(const json& draws, const std::string& look)
{
    std::vector<json> out;
    for (const auto& c : draws["draws"])
        if (c["type"] == "sprite" && c["look"] == look) out.push_back(c);
    return out;
}

}  // namespace menutest
