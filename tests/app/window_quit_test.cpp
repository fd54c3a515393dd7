// The real window, on SDL's display-less driver: ending the process keeps the progress
// and the settings earned since the last save point, and leaves the save file alone in
// the middle of the tutorial.
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs the game in its window with these arguments, lets it play for a while and ends
// it as the system would; false (with a test failure) if it did not end cleanly.
bool playAndTerminate(const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    EXPECT_GE(pid, 0);
    if (pid < 0) return false;
    if (pid == 0) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<std::string> words = {JETFALL_BINARY};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(JETFALL_BINARY, argv.data());
        ::_exit(127);
    }
    // Long enough for the window to open and run some frames, even in the sanitizer
    // build on a busy machine (it opens in about 0.2 s).
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!WIFEXITED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the game did not end on SIGTERM";
        return false;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return true;
}

TEST(Window, TerminatingTheGameKeepsProgressAndSettings)
{
    const auto dir = testsupport::freshDir();
    ASSERT_TRUE(playAndTerminate({"--save-dir", dir.string(), "--start", "room0", "--set", "lvl=2", "--set",
                                  "obuchenie=1", "--set", "kolvokriptonit=777", "--set", "stepen1=4", "--set",
                                  "colorvsp=6"}));
    const std::string stars = testsupport::readFile(dir / "stars");
    EXPECT_NE(stars.find("kript=777"), std::string::npos) << stars;
    EXPECT_NE(stars.find("star1=4"), std::string::npos) << stars;
    EXPECT_NE(stars.find("color=6"), std::string::npos) << stars;
}

TEST(Window, TerminatingTheGameInTheTutorialLeavesTheSaveFileAlone)
{
    // The tutorial's stock of one shield stands in memory; the real counts stay written.
    const auto dir = testsupport::freshDir();
    const std::string before = "[bonus1]\nbonus1=7\nbonus2=8\nbonus3=9\n[kriptonit]\nkript=1234\n";
    std::ofstream(dir / "stars") << before;
    ASSERT_TRUE(playAndTerminate({"--save-dir", dir.string(), "--start", "roomobuchenie"}));
    EXPECT_EQ(testsupport::readFile(dir / "stars"), before);
}

}  // namespace
