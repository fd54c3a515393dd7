// The game-over veil over a lost run; the overlay's buttons and statistics lie on it.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class gameover final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
};

}  // namespace flight
