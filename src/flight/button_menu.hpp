// The result screen's way back to the menu: it credits the clicks as kryptonite and
// writes the counters and the progress. It acts on any release over it.
#pragma once
#include "core/button.hpp"

namespace flight {

class button_menu final : public core::Button {
public:
    button_menu() : Button("sprbuttonmenu", "sprbuttonmenu1", Acts::OnAnyRelease, Back::WayBack) {}
    void create() override;

private:
    void act() override;
};

}  // namespace flight
