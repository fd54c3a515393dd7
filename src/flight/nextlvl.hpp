// The result screen's way on: the next level under a free shield, with the clicks
// credited as kryptonite and the kryptonite written at once.
#pragma once
#include "core/button.hpp"

namespace flight {

class nextlvl final : public core::Button {
public:
    nextlvl() : Button("nextlvlspr", "nextlvlspr1", Acts::AfterOwnPress) {}

private:
    void act() override;
};

}  // namespace flight
