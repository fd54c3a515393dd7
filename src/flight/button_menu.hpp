// The result screen's way back to the menu: it credits the clicks as kryptonite and
// writes the counters and the progress. It acts on any release over it.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class button_menu final : public core::GameEntity {
public:
    void create() override;
    void press() override;
    void release() override;
    void leave() override;
};

}  // namespace flight
