/*
 * Lists the candidate folders in order of precedence and returns the first that holds looks.toml,
 * collecting the misses for the error message.
 */
#include "app/assets.hpp"

#include "platform/sdl/paths.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace app {

namespace {

// The executable's folder lies in the build tree that compiled it.
bool inBuildTree(const std::filesystem::path& exeFolder)
{
#ifdef JETFALL_BUILD_DIR
    std::error_code ec;
    const auto exe = std::filesystem::weakly_canonical(exeFolder, ec);
    const auto build = std::filesystem::weakly_canonical(JETFALL_BUILD_DIR, ec);
    if (ec || build.empty()) return false;
    // Compares whole path components: for the build folder /w/build, /w/build/bin uses up all of
    // build and counts, while /w/build2 stops at its last part and does not.
    auto [b, e] = std::mismatch(build.begin(), build.end(), exe.begin(), exe.end());
    return b == build.end();
#else
    (void)exeFolder;
    return false;
#endif
}

}  // namespace

std::optional<std::filesystem::path> findAssets(const Options& options, std::string* error)
{
    // The text beside each folder only tells the user in the message where the path came from.
    // error is written without a check, so it must not be null.
    std::vector<std::pair<std::string, std::filesystem::path>> places;
    if (!options.assets.empty()) places.emplace_back("--assets", options.assets);
    if (const char* env = std::getenv("JETFALL_ASSETS"); env && *env) places.emplace_back("JETFALL_ASSETS", env);
    const std::filesystem::path exe = rt::sdl::basePath();
    if (!exe.empty()) {
#ifdef JETFALL_DATA_FROM_BIN
        places.emplace_back("beside the program", (exe / JETFALL_DATA_FROM_BIN).lexically_normal());
#endif
#ifdef JETFALL_ASSETS_DIR
        if (inBuildTree(exe)) places.emplace_back("the build tree", JETFALL_ASSETS_DIR);
#endif
    }
    std::string tried;
    for (const auto& [how, folder] : places) {
        std::error_code ec;
        // With ec an unreadable folder counts as a miss and the search goes on, where the other
        // overload would throw.
        if (std::filesystem::is_regular_file(folder / "looks.toml", ec)) return folder;
        tried += "\n  " + (folder / "looks.toml").string() + " (" + how + ")";
    }
    *error = "the game's looks are missing; looked for" + (tried.empty() ? std::string(" them nowhere") : tried) +
             "\ngive their folder with --assets DIR or JETFALL_ASSETS";
    return std::nullopt;
}

}  // namespace app
