// The flight HUD, the same in a campaign level and in the tutorial: the distance to the
// ship, the hit points, the distance to the black hole, the side countdown while a
// warning stands, the shield's seconds and the bonus counts beside their buttons.
#pragma once
#include "core/outlined_text.hpp"
#include "core/profile.hpp"
#include "platform/draw/canvas.hpp"
#include "platform/runtime/entity.hpp"

#include <optional>

namespace flight {

class Astronaut;
class Shield;

// The HUD's texts, kept by whoever draws it from frame to frame: each made again only
// when its number changes.
struct HudTexts {
    core::NumberText ship{"до корабля: "};
    core::NumberText hp, hole, countdown, shield;
    core::NumberText counts[3];
};

struct Hud {
    const Astronaut* astronaut = nullptr;
    const rt::Entity* ship = nullptr;
    const rt::Entity* hole = nullptr;
    const Shield* shield = nullptr;
    std::optional<double> countdown;  // the side countdown's seconds, while it is shown
};

// Placed from the view centre (vx, vy), with the texts kept by the drawer.
void drawHud(rt::Canvas& canvas, double vx, double vy, const Hud& hud, HudTexts& texts, const core::Profile& g);

// The HUD's parts that the tournament's own HUD shares: the side countdown's digit at
// the view centre, and the shield's seconds over it, each from a text the drawer keeps.
// Both leave the colour as it was.
void drawCountdown(rt::Canvas& canvas, double vx, double vy, double seconds, core::NumberText& kept);
void drawShieldSeconds(rt::Canvas& canvas, const Shield& shield, core::NumberText& kept);

}  // namespace flight
