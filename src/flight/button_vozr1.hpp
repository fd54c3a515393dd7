// The campaign's game-over revive button, under the game-over picture.
#pragma once
#include "flight/revive_button.hpp"

namespace flight {

class button_vozr1 final : public ReviveButton {
public:
    static constexpr double kDx = 0, kDy = 300;  // from the view centre
    button_vozr1() : ReviveButton(kDx, kDy) {}

private:
    void revived() override;
};

}  // namespace flight
