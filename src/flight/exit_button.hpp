// The game-over exit button: saves the progress and returns to the menu, on a release
// over it of a press that began on it.
#pragma once
#include "core/button.hpp"

namespace flight {

class exit_button final : public core::Button {
public:
    static constexpr double kDx = -95, kDy = 450;  // from the view centre
    exit_button() : Button("sprbuttonmenu", "sprbuttonmenu1", Acts::AfterOwnPress, Back::WayBack) {}
    void create() override;
    void frame() override;

private:
    void act() override;
};

}  // namespace flight
