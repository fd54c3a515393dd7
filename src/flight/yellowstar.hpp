// A star of the result screen: waits 10 frames at the launch point, takes the slot of
// its launch number and flies into it.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class yellowstar final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void fields(rt::FieldVisitor& v) override;

    double koordinata = 0;  // slot 1 .. 5; 0 until it has one
};

}  // namespace flight
