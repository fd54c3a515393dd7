// The game's look table for the benchmarks, read once; a benchmark without it stops.
#pragma once
#include "platform/looks.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace benchlooks {

inline const rt::LookTable& looks()
{
    static const rt::LookTable table = [] {
        std::string error;
        auto t = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
        if (!t) {
            std::cerr << error << "\n";
            std::exit(1);
        }
        return std::move(*t);
    }();
    return table;
}

}  // namespace benchlooks
