/*
 * Copies each entry of the core's font table into an SDL font spec, keeping the order.
 */
#include "app/fonts.hpp"

#include "core/fonts.hpp"

namespace app {

std::vector<rt::sdl::FontSpec> fontSpecs()
{
    std::vector<rt::sdl::FontSpec> specs;
    for (const core::FontFace& f : core::gameFonts()) specs.push_back({f.name, f.file, f.size});
    return specs;
}

}  // namespace app
