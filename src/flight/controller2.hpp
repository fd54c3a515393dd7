// The hazard spawner of a campaign level: hangs 1300 pixels above the astronaut,
// drops hazards from the level's pool at the level's rhythm, sends one in from the side
// every 600 frames from level 6 on, and shows the run's figures once the astronaut is dead.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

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
