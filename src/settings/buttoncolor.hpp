// The flash colour switch: a picture tinted in the jet flash's colour; a release over
// it, wherever the press began, steps to the next of the seven colours, then the button
// rests for 5 frames.
#pragma once
#include "core/game_entity.hpp"

namespace settings {

class buttoncolor final : public core::GameEntity {
public:
    static constexpr int kRest = 5;

    void create() override;
    void frame() override;
    void timer(int index) override;
    void release() override;
    void fields(rt::FieldVisitor& v) override { v.field("smena", smena); }

    double smena = 0;
};

}  // namespace settings
