// The game-over restart button: plays the same level again from its start, under a
// free shield. It acts on any release over it, wherever the press began.
#pragma once
#include "core/button.hpp"

namespace flight {

class button_restart final : public core::Button {
public:
    static constexpr double kDx = 95, kDy = 450;  // from the view centre
    button_restart() : Button("restart1_spr", "restart2_spr", Acts::OnAnyRelease) {}
    void create() override;
    void frame() override;

private:
    void act() override;
};

}  // namespace flight
