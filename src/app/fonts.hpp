// The game's named fonts as the SDL side opens them.
#pragma once
#include "platform/sdl/backend.hpp"

#include <vector>

namespace app {

std::vector<rt::sdl::FontSpec> fontSpecs();

}  // namespace app
