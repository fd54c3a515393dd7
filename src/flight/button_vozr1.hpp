// The game-over revive button: after a rewarded video the astronaut lives again where
// it lay, once per run. It acts on the press; it shows its unavailable look while no
// video can be shown.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class button_vozr1 final : public core::GameEntity {
public:
    static constexpr double kDx = 0, kDy = 300;  // from the view centre

    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void leave() override;
};

}  // namespace flight
