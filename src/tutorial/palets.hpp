// The pointing hands of the tutorial. palets points at the lower screen, where a press
// sends the astronaut up, following the view until the asteroid comes; made again at
// the asteroid it stays where it is made, as palets1 always does.
#pragma once
#include "core/game_entity.hpp"

namespace tutorial {

class palets final : public core::GameEntity {
public:
    void create() override;
    void frame() override;

    // Where it sits from the view centre while it follows.
    static constexpr double kDx = 0, kDy = 300;
};

class palets1 final : public core::GameEntity {
public:
    void create() override;
};

}  // namespace tutorial
