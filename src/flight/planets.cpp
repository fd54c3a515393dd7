/*
 * Maps a level number, held as a double, to a row of a constant table; the returned pointer stays
 * valid for the whole run.
 */
#include "flight/planets.hpp"

#include <array>
#include <cmath>

namespace flight {

namespace {

constexpr std::array<Planet, 16> kPlanets{{
    {"поксирис", "bigplanet1spr"},
    {"ларгон", "bigplanet2spr"},
    {"окора", "bigplanet3spr"},
    {"кибэрья", "bigplanet4spr"},
    {"ксенокон", "bigplanet5spr"},
    {"юки", "bigplanet6spr"},
    {"зифнодора", "bigplanet7spr"},
    {"экзептус", "bigplanet8spr"},
    {"флодилия", "bigplanet9spr"},
    {"амилорад", "bigplanet10spr"},
    {"гоктариан", "bigplanet11spr"},
    {"антигон", "bigplanet12spr"},
    {"мона", "bigplanet13spr"},
    {"сунид", "bigplanet14spr"},
    {"тронакус", "bigplanet15spr"},
    {"айсан", "bigplanet16spr"},
}};

}  // namespace

const Planet* planet(double lvl)
{
    // The range test keeps the index within 0..15: level 16 reads index 15, while 2.5 fails the
    // floor test and gives nullptr.
    if (lvl < 1 || lvl > static_cast<double>(kPlanets.size()) || lvl != std::floor(lvl)) return nullptr;
    return &kPlanets[static_cast<std::size_t>(lvl) - 1];
}

}  // namespace flight
