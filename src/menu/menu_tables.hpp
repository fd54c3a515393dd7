// The menu's tables: where each planet lies on the map of five galaxies, each galaxy's
// name, the stars that open the way past it and the hint that says so, and the
// decorations of the backdrop by kind number.
#pragma once
#include <array>
#include <string_view>

namespace menu {

inline constexpr int kPlanets = 16;
inline constexpr int kGalaxies = 5;
inline constexpr double kGalaxyWidth = 600;

struct PlanetSpot {
    double mapX, mapY;
};
// Planet n at index n - 1.
extern const std::array<PlanetSpot, kPlanets> kPlanetMap;

struct Galaxy {
    std::string_view name;
    double starsToLeave;  // the star total that opens the way to the next galaxy
    std::string_view hint;
};
// Galaxy k at index k - 1.
extern const std::array<Galaxy, kGalaxies> kGalaxyTable;

// The galaxy of a galaxy number; nullptr for anything but a whole 1 .. 5.
const Galaxy* galaxy(double lokacia);
// The planet's name for lvl 1 .. 16, the empty text otherwise.
std::string_view planetName(double lvl);

// The backdrop's decorations by the kind numbers the menu's timers launch.
struct DecorationNumber {
    int number;
    std::string_view kind;
    std::string_view look;
};
extern const std::array<DecorationNumber, 7> kDecorationNumbers;

}  // namespace menu
