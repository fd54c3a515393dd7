// The settings screen's controller: it sets up the music, sound and colour buttons, the
// exit and the floating astronaut, and draws the backdrop with the row labels.
#pragma once
#include "core/game_entity.hpp"

namespace settings {

class controller_setting final : public core::GameEntity {
public:
    void create() override;
    void draw(rt::Canvas& canvas) override;
};

}  // namespace settings
