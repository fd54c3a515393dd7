// The real window, on SDL's display-less driver: ending the process keeps the progress
// and the settings earned since the last save point.
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(Window, TerminatingTheGameKeepsProgressAndSettings)
{
    const auto dir = testsupport::freshDir();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string save = dir.string();
        ::execl(JETFALL_BINARY, JETFALL_BINARY, "--save-dir", save.c_str(), "--start", "room0", "--set", "lvl=2",
                "--set", "obuchenie=1", "--set", "kolvokriptonit=777", "--set", "stepen1=4", "--set", "colorvsp=6",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Long enough for the window to open and run some frames, even in the sanitizer
    // build on a busy machine (it opens in about 0.2 s).
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!WIFEXITED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the game did not end on SIGTERM";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string stars = testsupport::readFile(dir / "stars");
    EXPECT_NE(stars.find("kript=777"), std::string::npos) << stars;
    EXPECT_NE(stars.find("star1=4"), std::string::npos) << stars;
    EXPECT_NE(stars.find("color=6"), std::string::npos) << stars;
}

}  // namespace
