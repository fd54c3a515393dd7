// The tutorial's astronaut: the campaign's flight held and released step by step by
// the tutorial script. It cannot die, is kept between the ship and the black hole and
// within the side limits, and ends the flying part of the tutorial at the ship.
#pragma once
#include "flight/astronaut.hpp"

namespace tutorial {

class astronavt1 final : public flight::Astronaut {
public:
    void frame() override;
    // Timer 3: the asteroid's picture 50 frames after the approach. Timer 4: the bonus
    // bar 500 frames after the side press.
    void timer(int index) override;
    void contact(rt::Entity& other) override;
    void fields(rt::FieldVisitor& v) override;

    // 1 waiting for the first jet, 2 flying while the asteroid is awaited, 3 frozen,
    // 4 the side press passing, 5 flying.
    double etapp = 1;

private:
    bool sidePress() const;
    // The gap between the bounding boxes of the astronaut and the nearest tutorial
    // asteroid; none when there is no asteroid.
    double asteroidGap() const;
    void keepInField();
};

}  // namespace tutorial
