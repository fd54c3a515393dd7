// The rescue ship: the level's goal, standing still high above the start.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class korabl final : public core::GameEntity {
public:
    void create() override;
};

}  // namespace flight
