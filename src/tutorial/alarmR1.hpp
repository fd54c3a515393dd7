// The tutorial's right side warning: stands over the view while the astronaut is held
// at the right limit; unlike the campaign's it starts no countdown.
#pragma once
#include "core/game_entity.hpp"

namespace tutorial {

class alarmR1 final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
};

}  // namespace tutorial
