// The result screen's replay: the same level again under a free shield. The clicks of
// the finished run are not credited and nothing is written.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class button_pereigrat final : public core::GameEntity {
public:
    void create() override;
    void press() override;
    void release() override;
    void leave() override;
    void fields(rt::FieldVisitor& v) override;

    double nazatie = 0;  // 1 while a press that began on it lasts
};

}  // namespace flight
