// The result screen's way on: the next level under a free shield, with the clicks
// credited as kryptonite and the kryptonite written at once.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class nextlvl final : public core::GameEntity {
public:
    void create() override;
    void press() override;
    void release() override;
    void leave() override;
    void fields(rt::FieldVisitor& v) override;

    double nazatie = 0;  // 1 while a press that began on it lasts
};

}  // namespace flight
