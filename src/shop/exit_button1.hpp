// The way back from the shop and the roulette: on a release over it of a press that
// began on it (or on the Back key) it writes the progress and returns to the menu. On
// the roulette it waits while a spin is under way or its prize is still to come.
#pragma once
#include "core/button.hpp"

namespace shop {

class exit_button1 final : public core::Button {
public:
    exit_button1() : Button("sprbuttonmenu", "sprbuttonmenu1", Acts::AfterOwnPress, Back::WayBack) {}

private:
    void act() override;
};

}  // namespace shop
