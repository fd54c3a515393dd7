// The left side warning: stands over the view while the astronaut is beyond the left
// limit; the level controller counts down while it stands.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class alarmL final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
};

}  // namespace flight
