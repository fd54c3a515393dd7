// The tutorial's shield button, in the place of the campaign's: at the bonus-bar step
// a press raises the tutorial's one shield and lets the astronaut fly on.
#pragma once
#include "core/game_entity.hpp"

namespace tutorial {

class bon1obuch final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    // Timer 1: the shield running; timer 0: the bonus state idle again.
    void timer(int index) override;
};

}  // namespace tutorial
