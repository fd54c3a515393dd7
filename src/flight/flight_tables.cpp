/*
 * Looks up level and colour numbers held as doubles by comparing them with whole numbers, so a
 * fraction such as 2.5 matches nothing and yields nullopt.
 */
#include "flight/flight_tables.hpp"

namespace flight {

namespace {

constexpr std::array<double, 17> kShipHeights = {0,      -2500,  -3000,  -3500,  -4000,  -4500,
                                                 -5000,  -5500,  -6500,  -8000,  -10000, -13000,
                                                 -14000, -15500, -17500, -19500, -21000};

constexpr std::array<rt::Colour, kFlashColourCount + 1> kFlashColours = {0,        16776960, 255,     65280,
                                                     16711680, 16711935, 4235519, 65535};

}  // namespace

std::optional<double> shipHeight(double lvl)
{
    // Starts at 1, so the filler at index 0 is never returned; level 3 gives -3500.
    for (int n = 1; n <= 16; ++n)
        if (lvl == n) return kShipHeights[n];
    return std::nullopt;
}

std::optional<rt::Colour> flashColour(double colorvsp)
{
    for (int n = 1; n <= kFlashColourCount; ++n)
        if (colorvsp == n) return kFlashColours[n];
    return std::nullopt;
}

// Entry 0 holds a null member pointer that must not be followed; the HUD loops from 1 to 3.
const std::array<BonusButton, 4> kBonusButtons = {{
    {nullptr, "", "", 0, 0},
    {&core::Profile::bonus1, "bon1minspr", "bon1minchbspr", -80, 505},
    {&core::Profile::bonus2, "bon2minspr", "bon2minchbspr", 70, 505},
    {&core::Profile::bonus3, "bon3minspr", "bon3minchbspr", 220, 505},
}};

}  // namespace flight
