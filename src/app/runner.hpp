// The headless runner: plays a scenario script on the game without a window and
// prints what it is asked to show as JSON lines.
#pragma once
#include "app/options.hpp"

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

namespace app {

// The longest single `wait`, in frames (about 19 days of play).
inline constexpr long long kMaxWait = 100'000'000;

// Exit status: 0 done, 1 the game could not start, 2 a malformed script line.
int runHeadless(const Options& options, std::istream& script, std::ostream& out, std::ostream& err);

// The whole text of a script file; false with the reason when it cannot be read as one
// (missing, a folder, unreadable).
bool readScript(const std::filesystem::path& path, std::string* text, std::string* error);

}  // namespace app
