// The tournament's spawner and scorer: hangs 1300 pixels above the astronaut, drops
// the level-12 hazards from frame 60, a side hazard from frame 1000 every 600 frames
// and a pickup from frame 800 every 700 to 1000; takes the score once per life and
// shows the run's figures once the astronaut is lost.
#pragma once
#include "core/game_entity.hpp"

namespace tournament {

class controller2turnir final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override;

    double v = 1;  // 1 while the score of this life is still to be taken

private:
    void followAstronaut();
};

}  // namespace tournament
