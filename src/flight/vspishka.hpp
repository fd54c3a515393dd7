// The jet flash: a burst of flame on the astronaut for each accepted tap, turned toward
// the tapped point once and tinted in the player's flash colour.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class vspishka final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
};

}  // namespace flight
