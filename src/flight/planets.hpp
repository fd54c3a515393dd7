// The sixteen planets of the campaign, one per level: the name the player sees and the
// big picture of the result screen.
#pragma once
#include <string_view>

namespace flight {

struct Planet {
    std::string_view name;
    std::string_view bigPicture;
};

// The planet of a level; nullptr for anything but a whole level 1 .. 16.
const Planet* planet(double lvl);

}  // namespace flight
