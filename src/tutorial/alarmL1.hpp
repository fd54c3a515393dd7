// The tutorial's left side warning: stands over the view while the astronaut is held
// at the left limit; unlike the campaign's it starts no countdown.
#pragma once
#include "core/game_entity.hpp"

namespace tutorial {

class alarmL1 final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
};

}  // namespace tutorial
