// The try button under the wheel: a release over it while a rewarded video can be shown
// shows one and buys the spin at once; greyed while no video can be shown. It goes once
// the spin is bought.
#pragma once
#include "core/game_entity.hpp"

namespace shop {

class buttonpopitka final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void leave() override;

private:
    bool videoReady() const;
};

}  // namespace shop
