/*
 * Runs the game headless inside the test process and turns its output into json. playScreen adds
 * the globals and extra flags and calls play, which parses them like a command line, feeds in the
 * script and sorts the printed lines into dumps, draws and sounds. entitiesOf and entityOf then
 * search a dump, and freshDir supplies folders that are removed when the process ends.
 */
#include "support/scenario.hpp"

#include "app/options.hpp"
#include "app/runner.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

std::vector<nlohmann::json> Run::having(const char* key) const
{
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
        if (l.is_object() && l.contains(key)) out.push_back(l);
    return out;
}

Run play(const std::vector<std::string>& args, const std::string& script)
{
    std::vector<std::string> words = {"jetfall", "--headless"};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of words, which must not change from here on.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    Run run;
    std::string error;
    auto options = app::parseOptions(static_cast<int>(argv.size()), argv.data(), &error);
    if (!options) {
        run.status = 2;
        run.err = error;
        return run;
    }
    if (options->assets.empty()) options->assets = JETFALL_ASSETS_DIR;
    std::istringstream in(script);
    std::ostringstream out, err;
    run.status = app::runHeadless(*options, in, out, err);
    run.err = err.str();
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // Parsing does not throw: a line that is not json stays in lines as a discarded value,
        // which having() skips.
        run.lines.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    run.dumpLines = run.having("entities");
    run.drawLines = run.having("draws");
    run.soundLines = run.having("sounds");
    return run;
}

Run playScreen(std::vector<std::string> args, const std::vector<std::string>& sets,
               const std::vector<std::string>& extra, const std::string& script)
{
    for (const auto& s : sets) {
        args.push_back("--set");
        args.push_back(s);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    auto run = play(args, script);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
}

std::vector<nlohmann::json> entitiesOf(const nlohmann::json& dump, const std::string& kind)
{
    std::vector<nlohmann::json> out;
    for (const auto& e : dump.at("entities"))
        if (e.at("kind") == kind) out.push_back(e);
    return out;
}

nlohmann::json entityOf(const nlohmann::json& dump, const std::string& kind)
{
    auto all = entitiesOf(dump, kind);
    // With none or several the test is marked failed but goes on with a null value.
    EXPECT_EQ(all.size(), 1u) << "entities of kind " << kind << " at frame " << dump.value("frame", -1);
    return all.size() == 1 ? all.front() : nlohmann::json();
}

namespace {

struct Cleanup {
    std::vector<std::filesystem::path> dirs;
    ~Cleanup()
    {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        for (auto& d : dirs) std::filesystem::remove_all(d, ec);
    }
};
Cleanup cleanup;

}  // namespace

std::filesystem::path freshDir(const std::string& tag)
{
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "x";
    // Parameterised tests have slashes in their names, which would otherwise make nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    // The pid separates test processes running side by side, the counter the calls within one.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("jetfall-test-" + std::to_string(::getpid()) + "-" + name + tag + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    cleanup.dirs.push_back(dir);
    return dir;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
