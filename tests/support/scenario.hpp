// Plays scenario scripts on the headless runner inside the test process and hands back
// its JSON lines, plus a fresh save folder for each test.
#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct Run {
    int status = 0;
    std::vector<nlohmann::json> lines;  // every printed line, parsed
    std::string err;

    // The lines that answer `dump`, `draws` or `sounds`, sorted once the run is over,
    // so that references into them live as long as the run.
    const std::vector<nlohmann::json>& dumps() const { return dumpLines; }
    const std::vector<nlohmann::json>& draws() const { return drawLines; }
    const std::vector<nlohmann::json>& sounds() const { return soundLines; }
    std::vector<nlohmann::json> having(const char* key) const;

    std::vector<nlohmann::json> dumpLines, drawLines, soundLines;
};

// Runs `jetfall --headless ARGS...` with SCRIPT as its script, in this process.
Run play(const std::vector<std::string>& args, const std::string& script);

// Plays SCRIPT with ARGS, then each of SETS as a `--set` global and then EXTRA, and fails
// the test unless the run ended well: how every screen's harness starts its runs.
Run playScreen(std::vector<std::string> args, const std::vector<std::string>& sets,
               const std::vector<std::string>& extra, const std::string& script);

// The entities of one kind in a dump.
std::vector<nlohmann::json> entitiesOf(const nlohmann::json& dump, const std::string& kind);
// The single entity of a kind in a dump (a test failure and null when not exactly one).
nlohmann::json entityOf(const nlohmann::json& dump, const std::string& kind);

// The readers the screens' harnesses share: a number in a dump, the fields of the single
// entity of a kind, how many of a kind there are, and a script that dumps after each of
// n frames.
inline double num(const nlohmann::json& j)
{
    return j.get<double>();
}
inline nlohmann::json fieldsOf(const nlohmann::json& dump, const std::string& kind)
{
    return entityOf(dump, kind)["fields"];
}
inline std::size_t countOf(const nlohmann::json& dump, const std::string& kind)
{
    return entitiesOf(dump, kind).size();
}
inline std::string dumpEach(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "wait 1\ndump\n";
    return s;
}

// An empty folder for this test's save files, removed at exit.
std::filesystem::path freshDir(const std::string& tag = "");

// Reads a whole file ("" when missing).
std::string readFile(const std::filesystem::path& path);

}  // namespace testsupport
