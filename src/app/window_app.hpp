// The game in its window.
#pragma once
#include "app/options.hpp"

namespace app {

int runWindow(const Options& options);

}  // namespace app
