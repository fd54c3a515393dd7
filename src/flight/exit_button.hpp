// The game-over exit button: saves the progress and returns to the menu, on a release
// over it of a press that began on it.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class exit_button final : public core::GameEntity {
public:
    static constexpr double kDx = -95, kDy = 450;  // from the view centre

    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void leave() override;
    void fields(rt::FieldVisitor& v) override;

    double nazatie = 0;  // 1 while a press that began here lasts
};

}  // namespace flight
