// The shop's controller: it sets up the info, price and exit buttons and draws the
// backdrop, the balance, the description on show and the count of each bonus.
#pragma once
#include "core/game_entity.hpp"

namespace shop {

class controlmagaz final : public core::GameEntity {
public:
    void create() override;
    void draw(rt::Canvas& canvas) override;
};

}  // namespace shop
