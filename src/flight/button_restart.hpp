// The game-over restart button: plays the same level again from its start, under a
// free shield. It acts on any release over it, wherever the press began.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class button_restart final : public core::GameEntity {
public:
    static constexpr double kDx = 95, kDy = 450;  // from the view centre

    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void leave() override;
};

}  // namespace flight
