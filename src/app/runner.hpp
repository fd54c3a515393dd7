// The headless runner: plays a scenario script on the game without a window and
// prints what it is asked to show as JSON lines.
#pragma once
#include "app/options.hpp"

#include <istream>
#include <ostream>

namespace app {

// Exit status: 0 done, 1 the game could not start, 2 a malformed script line.
int runHeadless(const Options& options, std::istream& script, std::ostream& out, std::ostream& err);

}  // namespace app
