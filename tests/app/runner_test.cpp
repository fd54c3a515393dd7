// The headless runner's commands, its output lines and its errors.
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::freshDir;
using testsupport::play;

namespace {

TEST(Runner, MalformedLinesStopTheRunWithTheirLineNumber)
{
    // Missing, surplus or misshapen arguments, names that do not exist, a text for a number, an
    // unclosed quote and waits out of range. 9.3e18 is past a signed 64-bit integer and 1e400 past
    // a double.
    const char* bad[] = {"jump 3", "wait", "wait -1", "wait 1.5", "press 10", "tap a b", "set", "set nosuch 1",
                         "set kolvokriptonit \"lots\"", "poke nosuchkind x 1", "poke kontr x", "dump now",
                         "shot", "answer maybe", "set nameplayer \"open", "wait 9.3e18", "wait 100000001",
                         "wait 1e400"};
    for (const char* line : bad) {
        // The comment and the blank line count too, which puts the bad line at 3. The dump after
        // it must not run, since the run stops at the error.
        const auto run = play({"--save-dir", freshDir().string()}, std::string("# a comment\n\n") + line + "\ndump\n");
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_NE(run.err.find("line 3"), std::string::npos) << line << ": " << run.err;
        EXPECT_TRUE(run.dumps().empty()) << line;
    }
}

TEST(Runner, BadOptionsAreRefused)
{
    // Through play() a value that cannot be used as given returns 2, while a screen or global that
    // does not exist returns 1.
    EXPECT_EQ(play({"--save-dir", ""}, "").status, 2);
    EXPECT_EQ(play({"--start", "nowhere"}, "").status, 1);
    EXPECT_EQ(play({"--set", "nosuch=1", "--start", "menu"}, "").status, 1);
    EXPECT_EQ(play({"--ads", "maybe"}, "").status, 2);
    EXPECT_EQ(play({"--seed", "x"}, "").status, 2);
}

TEST(Runner, DumpListsGlobalsAndEveryEntityWithItsState)
{
    // The name carries escaped quotes, to show that they survive both the script's reading and the
    // JSON output. The first dump comes before any wait and so shows frame 0.
    const auto run = play({"--save-dir", freshDir().string()},
                          "dump\nset kolvokriptonit 12.5\nset nameplayer \"Ann \\\"A\\\" Lee\"\npoke kontr x 42\n"
                          "poke kontr alpha 0.5\nwait 3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["frame"], 0);
    EXPECT_EQ(dumps[0]["room"], "splash");
    EXPECT_EQ(dumps[1]["frame"], 3);
    const auto& g = dumps[1]["globals"];
    EXPECT_EQ(g["kolvokriptonit"], 12.5);
    EXPECT_EQ(g["nameplayer"], "Ann \"A\" Lee");
    EXPECT_TRUE(g.contains("stepen1") && g.contains("stepen25"));
    const auto kontr = testsupport::entityOf(dumps[1], "kontr");
    EXPECT_EQ(kontr["x"], 42);
    EXPECT_EQ(kontr["alpha"], 0.5);
    // Timer 0 was armed for 150 frames at creation: 147 left after three frames.
    EXPECT_EQ(kontr["timers"], nlohmann::json::array({147, -1, -1, -1, -1}));
    for (const char* key : {"depth", "look", "frame", "angle", "xscale", "yscale", "speed", "direction", "fields"})
        EXPECT_TRUE(kontr.contains(key)) << key;
}

// The executable itself, its standard error caught in a file.
struct Exited {
    int status = -1;
    std::string err;
};
// The arguments go to the shell as they are, so a caller has to quote what needs it. Unlike
// play(), this also covers how the executable opens its script file.
Exited runJetfall(const std::string& args)
{
    const auto errFile = freshDir() / "stderr";
    const std::string command = std::string(JETFALL_BINARY) + " " + args + " >/dev/null 2>" + errFile.string();
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testsupport::readFile(errFile)};
}

TEST(Runner, AScriptThatCannotBeReadAsAFileIsRefused)
{
    const auto dir = freshDir();
    const std::string saves = " --headless --save-dir " + dir.string() + " ";
    // On Linux a directory can be opened for reading and fails only when it is read, so it is
    // tried as well as a missing file.
    for (const auto& script : {dir.string(), (dir / "missing.txt").string()}) {
        const auto run = runJetfall(saves + script);
        EXPECT_EQ(run.status, 2) << script;
        EXPECT_NE(run.err.find(script), std::string::npos) << run.err;
    }
    // The shell turns the two quotes into an empty argument, so the option has a value, but an
    // empty one.
    EXPECT_EQ(runJetfall("--headless --save-dir ''").status, 2);
}

// A text global may hold any bytes; the dump line stays JSON, with U+FFFD for the
// bytes that are not UTF-8.
TEST(Runner, DumpWritesTextsAsValidJson)
{
    // The literal is split before B because B is a hex digit and would otherwise be taken into the
    // \xc3 escape.
    const auto run = play({"--save-dir", freshDir().string()}, "set nameplayer \"A\xff\xc3" "B\xe2\x82\"\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps().size(), 1u);
    // One U+FFFD for each bad byte: ff, then c3 with no continuation byte after it, then both e2
    // and 82 of a character cut short. The A and B between them stay.
    EXPECT_EQ(run.dumps()[0]["globals"]["nameplayer"], "A\uFFFD\uFFFDB\uFFFD\uFFFD");
}

// A save point whose file cannot be written: the game says so on standard error, with
// the path, and plays on.
TEST(Runner, AFailedSaveIsToldAndTheGameGoesOn)
{
    // A plain file where the folder should be makes every write below it fail, whatever the user's
    // permissions.
    const auto file = freshDir() / "not-a-folder";
    std::ofstream(file) << "x";
    // Starts on the result screen, whose buttons come only after 150 frames, hence the wait of
    // 160; the tap on its menu button then brings on the saves.
    const auto run = play({"--save-dir", file.string(), "--start", "room1", "--set", "lvl=1", "--set", "hp1=3"},
                          "wait 160\ntap 120 1080\nwait 2\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.dumps().at(0)["room"], "menu");
    EXPECT_NE(run.err.find("save failed: " + (file / "sav.sav").string() + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("save failed: " + (file / "stars").string() + ": "), std::string::npos) << run.err;
}

TEST(Runner, ShotWritesAPictureOfTheLastFrame)
{
    const auto dir = freshDir();
    const auto png = dir / "splash.png";
    const auto run = play({"--save-dir", dir.string()}, "wait 2\nshot " + png.string() + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = testsupport::readFile(png);
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file begins with a byte outside ASCII, followed by the letters PNG.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST(Runner, TheSameSeedAndScriptPlayTheSameGame)
{
    const std::string script = "wait 160\ntap 300 300\nwait 30\ndump\n";
    // Each run has its own save folder, so nothing saved by the first can change the second.
    const auto a = play({"--seed", "5", "--save-dir", freshDir().string()}, script);
    const auto b = play({"--seed", "5", "--save-dir", freshDir().string()}, script);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.lines, b.lines);
}

// The real executable reading its script line by line from standard input: each
// answer must come out before the next command is sent.
TEST(Runner, StandardInputIsPlayedInteractively)
{
    // In each pair, index 0 is the end to read from and index 1 the end to write to.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const std::string dir = freshDir().string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child closes the ends it does not use, since holding the writing end of its own input
    // would keep it from ever seeing that input end. If the program cannot be started, _exit()
    // leaves with 127 without running the test program's cleanup.
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::execl(JETFALL_BINARY, JETFALL_BINARY, "--headless", "--save-dir", dir.c_str(), "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The parent has closed its copies of the child's ends, so fgets() sees the end of the output
    // if the child stops, instead of waiting forever.
    FILE* in = ::fdopen(toChild[1], "w");
    FILE* out = ::fdopen(fromChild[0], "r");
    // A dump is one long line; it has to fit here whole to be parsed.
    char line[1 << 16];
    for (int round = 1; round <= 3; ++round) {
        std::fprintf(in, "wait 1\ndump\n");
        // Without the flush the commands would stay in this process's buffer, and both sides would
        // wait for each other.
        std::fflush(in);
        ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
        const auto dump = nlohmann::json::parse(line, nullptr, false);
        EXPECT_EQ(dump["frame"], round);
    }
    std::fprintf(in, "bogus\n");
    // Closing sends the last command, whose error has to end the program with status 2; waitpid()
    // then collects it.
    std::fclose(in);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fclose(out);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace

namespace {

// The example scripts keep working: each names its command line in a comment.
TEST(Runner, EveryExampleScenarioPlays)
{
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(JETFALL_SCENARIOS_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        const std::string text = testsupport::readFile(entry.path());
        std::vector<std::string> args;
        std::istringstream lines(text);
        std::string line, script;
        const auto dir = freshDir();
        while (std::getline(lines, line)) {
            // The words after this prefix become the arguments, except the script's own name,
            // since play() takes the script as text: --seed 5 x.txt gives --seed and 5.
            const std::string prefix = "# jetfall --headless ";
            if (line.rfind(prefix, 0) == 0) {
                std::istringstream words(line.substr(prefix.size()));
                for (std::string w; words >> w;)
                    if (w.find(".txt") == std::string::npos) args.push_back(w);
            }
            // Pictures go to this test's folder.
            if (line.rfind("shot ", 0) == 0) line = "shot " + (dir / line.substr(5)).string();
            script += line + "\n";
        }
        args.insert(args.end(), {"--save-dir", dir.string()});
        const auto run = play(args, script);
        EXPECT_EQ(run.status, 0) << entry.path() << ": " << run.err;
        ++played;
    }
    // Fails if the folder holds no scripts, when the loop would have checked nothing.
    EXPECT_GT(played, 0);
}

}  // namespace
