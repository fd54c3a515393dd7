// The tutorial's shield: the campaign's shield worn by the tutorial's astronaut.
#pragma once
#include "flight/shit.hpp"

namespace tutorial {

class shit1 final : public flight::Shield {
protected:
    flight::Astronaut* wearer() const override;
};

}  // namespace tutorial
