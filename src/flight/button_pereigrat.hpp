// The result screen's replay: the same level again under a free shield. The clicks of
// the finished run are not credited and nothing is written.
#pragma once
#include "core/button.hpp"

namespace flight {

class button_pereigrat final : public core::Button {
public:
    button_pereigrat() : Button("sprbuttonpereigrat", "sprbuttonpereigrat1", Acts::AfterOwnPress) {}

private:
    void act() override;
};

}  // namespace flight
