// The level result screen's controller: shows the hit points left and the clicks
// earned, the planet with its name and the empty star slots, launches one flying star
// per hit point, and after 150 frames offers the menu, the next level and a replay.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class controller3 final : public core::GameEntity {
public:
    void create() override;
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;
};

}  // namespace flight
