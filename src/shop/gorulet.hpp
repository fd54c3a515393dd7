// The spin button on the wheel's hub: lit once a spin has been bought, it starts the
// spin on any release over it while the wheel is at rest, with one of the twelve prizes
// picked at random.
#pragma once
#include "core/game_entity.hpp"

namespace shop {

class gorulet final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void fields(rt::FieldVisitor& v) override { v.field("krut", krut); }

    double krut = 0;  // 1 while the wheel is at rest

private:
    void showState();
};

}  // namespace shop
