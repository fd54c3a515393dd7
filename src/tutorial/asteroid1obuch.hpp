// The tutorial asteroid: the campaign's first asteroid, falling fast and nearly
// straight so that it comes at the astronaut.
#pragma once
#include "flight/hazards.hpp"

namespace tutorial {

class asteroid1obuch final : public flight::asteroid {
public:
    asteroid1obuch() : asteroid({.spread = true, .lifetime = false}) {}
    void create() override;
};

}  // namespace tutorial
