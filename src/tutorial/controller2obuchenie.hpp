// The tutorial script: walks the step shagobuch from the welcome to the ship, shows each
// step's picture and text over the flight, places the next button and the hands, drops
// the tutorial asteroid and later the hazards of the first level. It stands at the
// spawn point, 1300 pixels above the astronaut.
#pragma once
#include "core/game_entity.hpp"
#include "tutorial/steps.hpp"

namespace tutorial {

class controller2obuchenie final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    // 0 the hazard stream, 1 the side hazard, 2 the first step, 3 the tutorial asteroid.
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override;

    // 1 at the start, 2 once the asteroid is on its way, 3 once the hazards are.
    double etapp = 1;

private:
    void followAstronaut();
    // The frame's part of the step machine: the guides each step needs, the hold at 5.5
    // with the asteroid scheduled, and the hazard stream scheduled at 6.8.
    void runSteps();

    // The shown step's text, made when the step changes rather than every frame.
    const Step* textStep_ = nullptr;
    rt::Text stepText_;
};

}  // namespace tutorial
