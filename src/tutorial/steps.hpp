// The tutorial's steps that show something: each one's picture, its text and the
// text's anchor, and where the next button stands, all from the view centre.
#pragma once
#include <optional>
#include <string_view>

namespace tutorial {

struct Offset {
    double dx, dy;
};

struct Step {
    double step;               // the value of shagobuch
    std::string_view picture;  // a full-view overlay pointing at what the text explains
    Offset anchor;             // the text's centre
    std::string_view text;
    std::optional<Offset> dalee;  // the next button, at the steps that have one
};

// The step of this value of shagobuch; none for the steps that show nothing
// (0, 5.5, 6, 6.8) and for 7.5, which shows only the marker under the ship.
const Step* stepOf(double shagobuch);

inline constexpr double kLastStep = 8;

}  // namespace tutorial
