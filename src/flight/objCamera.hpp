// The camera: the view centre, easing after the astronaut it follows.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class objCamera final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void draw(rt::Canvas&) override {}
    void fields(rt::FieldVisitor& v) override;

    double xTo = 0, yTo = 0;
    // The kind it follows, chosen once at creation: astronavt, or astronavt1 before the
    // tutorial is done.
    std::string follow;
};

}  // namespace flight
