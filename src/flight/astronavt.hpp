// The astronaut: the player's figure in a campaign level and in the tournament run.
// It falls ever faster between taps, jets away from each accepted tap for 34 frames,
// loses hit points to hazards and ends the level on touching the ship.
#pragma once
#include "flight/astronaut.hpp"

namespace flight {

class astronavt : public Astronaut {
public:
    void frame() override;
    void contact(rt::Entity& other) override;

    // Back to life after a rewarded video: 1 hit point, a shield, no further revive,
    // the seconds counting again, and no bonus state left over from before the death.
    void revive();

private:
    void sideLimits();
    void reachShip();
};

}  // namespace flight
