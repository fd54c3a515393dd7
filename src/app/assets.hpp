// Where the game's looks and their manifest are found: --assets, then $JETFALL_ASSETS,
// then the data folder of the installed game beside its executable
// (bin/../share/jetfall), then, for an executable in its build tree, the source tree.
#pragma once
#include "app/options.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// The first of those folders that holds looks.toml; nullopt with a message naming every
// place tried when none does.
std::optional<std::filesystem::path> findAssets(const Options& options, std::string* error);

}  // namespace app
