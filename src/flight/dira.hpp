// The black hole: waits at a fixed height below the astronaut and keeps under it
// sideways, so that a long enough fall always ends in it.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class dira final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
};

}  // namespace flight
