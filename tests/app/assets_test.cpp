// Where the executable finds its looks: --assets, JETFALL_ASSETS, share/jetfall beside
// its own folder as installed, the source tree only for a build-tree executable.
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using testsupport::freshDir;

struct Exited {
    int status = -1;
    std::string err;
};

// Runs PROGRAM with a one-frame script and without JETFALL_ASSETS unless given.
Exited runGame(const fs::path& program, const std::string& args, const std::string& env = "")
{
    const auto dir = freshDir();
    std::ofstream(dir / "script") << "wait 1\ndump\n";
    const std::string command = "env -u JETFALL_ASSETS " + env + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                program.string() + " --headless --save-dir " + dir.string() + " " + args + " " +
                                (dir / "script").string() + " >/dev/null 2>" + (dir / "err").string();
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testsupport::readFile(dir / "err")};
}

TEST(Assets, TheBuildTreeExecutableFindsTheSourceTreeAndTheOptionsComeFirst)
{
    EXPECT_EQ(runGame(JETFALL_BINARY, "").status, 0);
    EXPECT_EQ(runGame(JETFALL_BINARY, std::string("--assets ") + JETFALL_ASSETS_DIR).status, 0);
    // A folder without the manifest is passed over for the next place.
    EXPECT_EQ(runGame(JETFALL_BINARY, "--assets /nonexistent", std::string("JETFALL_ASSETS=") + JETFALL_ASSETS_DIR).status,
              0);
}

// A copy of the executable laid out as installed: PREFIX/games/jetfall finds
// PREFIX/share/jetfall, and never the source tree it was built from.
TEST(Assets, AnInstalledExecutableFindsItsDataBesideItsFolder)
{
    const auto prefix = freshDir();
    fs::create_directories(prefix / "games");
    fs::create_directories(prefix / "share");
    fs::copy_file(JETFALL_BINARY, prefix / "games" / "jetfall");
    fs::create_directory_symlink(JETFALL_ASSETS_DIR, prefix / "share" / "jetfall");
    const auto found = runGame(prefix / "games" / "jetfall", "");
    EXPECT_EQ(found.status, 0) << found.err;

    fs::remove(prefix / "share" / "jetfall");
    const auto lost = runGame(prefix / "games" / "jetfall", "--assets /nonexistent", "JETFALL_ASSETS=/nowhere");
    EXPECT_EQ(lost.status, 1);
    for (const std::string& place : {std::string("/nonexistent/looks.toml (--assets)"),
                                     std::string("/nowhere/looks.toml (JETFALL_ASSETS)"),
                                     (prefix / "share" / "jetfall" / "looks.toml").string() + " (beside the program)"})
        EXPECT_NE(lost.err.find(place), std::string::npos) << place << " not in\n" << lost.err;
    EXPECT_EQ(lost.err.find("build tree"), std::string::npos) << lost.err;
    EXPECT_EQ(lost.err.find(JETFALL_ASSETS_DIR), std::string::npos) << lost.err;
}

}  // namespace
