// The hazard spawner of a campaign level: hangs 1300 pixels above the astronaut,
// drops hazards from the level's pool at the level's rhythm, sends one in from the side
// every 600 frames from level 6 on, and shows the run's figures once the astronaut is dead.
#pragma once
#include "core/game_entity.hpp"

#include <string_view>

namespace flight {

class astronavt;

// The figures of a lost run in yellow, left-aligned on the view's vertical centre line:
// clicks, seconds and attempts at the view centre's y - 470, - 370 and - 270, and a
// fourth line, when given, at - 170.
void drawRunFigures(rt::Canvas& c, double vx, double vy, const astronavt& hero, double popitka,
                    std::string_view fourth = {});

class controller2 final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;

private:
    void followAstronaut();
};

}  // namespace flight
