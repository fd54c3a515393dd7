// The way back from the settings and from the tournament menu: on a release over it of
// a press that began on it, it writes the music, sound and colour settings and returns
// to the menu. The Back key does the same.
#pragma once
#include "core/button.hpp"

namespace settings {

class exit_button11 final : public core::Button {
public:
    exit_button11() : Button("sprbuttonmenu", "sprbuttonmenu1", Acts::AfterOwnPress, Back::WayBack) {}

private:
    void act() override;
};

}  // namespace settings
