// The tournament menu: its backdrop, the name frame with the player's nickname, the
// leaderboard, and the tournament, play and exit buttons.
#pragma once
#include "core/button.hpp"

#include <string>

namespace tournament {

class controller_turnira final : public core::GameEntity {
public:
    void create() override;
    void draw(rt::Canvas& canvas) override;
    // The Back key returns to the galaxy menu (the exit button, newer, answers first).
    bool back() override;

    // Where the menu's parts stand on the screen.
    static constexpr double kFrameY = 110;
    static constexpr double kPlayX = 300, kPlayY = 985;
    static constexpr double kTurnirX = 495, kExitX = 105, kSideY = 1085;
    // The count of scores still to send, between the play button and the bottom row.
    static constexpr double kWaitingY = 1170;

private:
    std::string name_;  // the nickname as it fits its frame
};

// Starts a tournament run on a release that ends a press on it.
class play_buttonturnir final : public core::Button {
public:
    play_buttonturnir() : Button("play_button_spr", "play_button_spr1", Acts::AfterOwnPress) {}

private:
    void act() override;
};

}  // namespace tournament
