// The level controller of a campaign level: dresses the screen, places the ship, keeps
// the bonus buttons while the astronaut lives, runs the side countdown, hands out the
// free shield, raises the game-over overlay and draws the flight HUD.
#pragma once
#include "core/game_entity.hpp"
#include "flight/hud.hpp"

namespace flight {

class controller final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override;

    // Back to an idle countdown: the astronaut is inside the limits again, or revived.
    void resetCountdown()
    {
        taimer = 3;
        c = 1;
    }

    double taimer = 3;  // seconds left of the side countdown
    double c = 1;       // 1 while the countdown is idle

private:
    void makeBonusButtons();
    void raiseOverlay();
    void drawHud(rt::Canvas& canvas);

    HudTexts hudTexts_;
};

}  // namespace flight
