// The menu's roulette button, there while five finished levels are banked toward a spin:
// it turns slowly, and a press on it opens the roulette at once. The badge controlbonus
// stands on it.
#pragma once
#include "core/game_entity.hpp"

namespace shop {

class bonusbutton final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
};

// The menu's roulette badge: it caps the finished levels at the five a spin costs and
// draws its blinking badge on the roulette button while that button is there.
class controlbonus final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void draw(rt::Canvas& canvas) override;
};

}  // namespace shop
