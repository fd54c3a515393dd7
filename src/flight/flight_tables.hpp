// The campaign level's tables: ship heights, backgrounds, jet flash colours and the
// bonus buttons' places and looks.
#pragma once
#include "core/profile.hpp"
#include "platform/draw/canvas.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace flight {

// The ship's y for levels 1..16 (room coordinates, upward is negative); none for any
// other level.
std::optional<double> shipHeight(double lvl);
inline constexpr double kShipX = 300;

// The nine starfields a level picks its background from.
inline constexpr std::array<std::string_view, 9> kBackgrounds = {"fon200", "fon201", "fon202", "fon203", "fon204",
                                                                 "fon205", "fon206", "fon207", "fon208"};

// The jet flash tint by the colour number of the settings, 1..kFlashColourCount; none
// for an unknown number. The settings' colour button shows the same table.
inline constexpr int kFlashColourCount = 7;
std::optional<rt::Colour> flashColour(double colorvsp);

// A bonus button: which count it spends, its two looks, and its place from the view centre.
struct BonusButton {
    double core::Profile::*count;
    std::string_view enabledLook;
    std::string_view disabledLook;
    double dx, dy;
};
// Indexed by the button's number, 1..3 (0 unused).
extern const std::array<BonusButton, 4> kBonusButtons;

// The side limits beyond which a warning starts the countdown.
inline constexpr double kLeftLimit = -480;
inline constexpr double kRightLimit = 1120;

}  // namespace flight
