// Scripts and runs shared by the score tests: a lost tournament life with its prompt up,
// a tap on the tick, a run of the headless game against a server, the board as drawn.
#pragma once
#include "support/scenario.hpp"
#include "support/score_server.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

namespace scorescripts {

using nlohmann::json;

// A lost tournament life with the astronaut held 800 (or the given height) above the
// black hole, the score prompt up, the camera still at (300, 600).
inline std::string lostLife(double y = 600)
{
    // Written without the process's locale, which one test makes Russian.
    char h[32];
    const auto end = std::to_chars(h, h + sizeof h, y).ptr;
    return "poke astronavt a 1\npoke astronavt rasst 0\npoke astronavt y " + std::string(h, end) +
           "\npoke objCamera yTo 600\nwait 1\npoke astronavt hp 0\nwait 3\n";
}
constexpr const char* kPressYes = "press 210 800\nwait 1\n";
constexpr const char* kTapYes = "press 210 800\nwait 1\nrelease 210 800\nwait 1\n";

inline testsupport::Run playOn(const std::vector<std::string>& server, const std::string& start,
                        const std::vector<std::string>& sets, const std::string& script,
                        const std::filesystem::path& dir = testsupport::freshDir())
{
    std::vector<std::string> args = {"--start", start, "--save-dir", dir.string()};
    args.insert(args.end(), server.begin(), server.end());
    for (const auto& s : sets) args.insert(args.end(), {"--set", s});
    auto run = testsupport::play(args, script);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
}

inline std::vector<std::string> player(const std::string& name, const std::string& email)
{
    return {"obuchenie=1", "turnir=1", "registr=0", "nameplayer=" + name, "emailplayer=" + email};
}

// The leaderboard as the tournament menu draws it: its row texts, or its one message.
inline std::vector<std::string> boardTexts(const json& draws)
{
    std::vector<std::string> out;
    for (const auto& d : draws["draws"]) {
        if (d["type"] != "text" || d["colour"] != 16777215) continue;
        if (d["font"] == "font4" && d["halign"] == "left" && d["x"] == 55) out.push_back(d["text"]);
        if (d["text"] == "Загружаем..." || d["text"] == "Упс... Что то пошло не так:(") out.push_back(d["text"]);
    }
    return out;
}

inline std::vector<std::string> menuBoard(const std::vector<std::string>& server)
{
    const auto run = playOn(server, "roomturmenu", {"obuchenie=1"}, "wait 1\nawait\ndraws\n");
    if (run.draws().empty()) return {};
    return boardTexts(run.draws().back());
}

}  // namespace scorescripts
