// The tutorial's level controller: the campaign's without its dangers. It dresses the
// screen, places the ship, keeps the tutorial's bonus buttons and draws the flight HUD
// for the tutorial's astronaut; no countdown, no game over, no free shield.
#pragma once
#include "core/game_entity.hpp"
#include "flight/hud.hpp"

namespace tutorial {

class controllerobuchenie final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void draw(rt::Canvas& canvas) override;

    static constexpr double kShipY = -3000;

private:
    void makeBonusButtons();

    flight::HudTexts hudTexts_;
};

}  // namespace tutorial
