// The roulette screen's controller: it sets up the spin, exit and try buttons and draws
// the wheel's stand, the balance and, once the prize is in, "Бонус получен!".
#pragma once
#include "core/game_entity.hpp"

namespace shop {

class controlrulet final : public core::GameEntity {
public:
    void create() override;
    void draw(rt::Canvas& canvas) override;
};

}  // namespace shop
