// The shield: follows its astronaut for 500 frames and disarms the hazards it touches.
// Shield is what the campaign's shield and the tutorial's share; each names its wearer.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class Astronaut;

class Shield : public core::GameEntity {
public:
    Shield() { handlesContacts = true; }
    void create() override;
    void frame() override;
    void timer(int index) override;
    void contact(rt::Entity& other) override;
    void fields(rt::FieldVisitor& v) override;

    double hpp = 500;  // life left, in frames

protected:
    virtual Astronaut* wearer() const = 0;
};

class shit final : public Shield {
protected:
    Astronaut* wearer() const override;
};

}  // namespace flight
