// The shield: follows the astronaut for 500 frames and disarms the hazards it touches.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class shit final : public core::GameEntity {
public:
    shit() { handlesContacts = true; }
    void create() override;
    void frame() override;
    void timer(int index) override;
    void contact(rt::Entity& other) override;
    void fields(rt::FieldVisitor& v) override;

    double hpp = 500;  // life left, in frames
};

}  // namespace flight
