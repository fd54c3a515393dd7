// The astronaut floating on the settings screen, on the menu astronaut's oval 170 px
// higher; it starts the music if the music is on and not already playing.
#pragma once
#include "core/game_entity.hpp"

namespace settings {

class astronautmenu1 final : public core::GameEntity {
public:
    static constexpr double kCentreX = 300, kCentreY = 780;
    static constexpr double kRx = 20, kRy = 50;

    void create() override;
    void frame() override;
    void fields(rt::FieldVisitor& v) override { v.field("d", d); }

    double d = 0;  // degrees along the oval
};

}  // namespace settings
