// The prize wheel: once a spin has started it turns clockwise by the remaining angle,
// slowing down in six stages, reads the prize from the angle it stops at and grants it
// 20 frames later. The marker above it shows which sector is won.
#pragma once
#include "core/game_entity.hpp"

namespace shop {

class objRuletka final : public core::GameEntity {
public:
    static constexpr int kPrizeDelay = 20;

    void create() override;
    void frame() override;
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override
    {
        v.field("oborot", oborot);
        v.field("itog", itog);
    }

    double oborot = 0;  // this frame's step, degrees
    double itog = 0;    // the prize won, 1..12
};

// The step for a remaining angle: bands of ever smaller steps, with gaps between them
// in which the step of the frame before holds.
double wheelStep(double remaining, double previous);

}  // namespace shop
