// The astronaut: the player's figure in a campaign level and in the tournament run.
// It falls ever faster between taps, jets away from each accepted tap for 34 frames,
// loses hit points to hazards and ends the level on touching the ship.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class astronavt : public core::GameEntity {
public:
    astronavt() { handlesContacts = true; }
    void create() override;
    void frame() override;
    void timer(int index) override;
    void contact(rt::Entity& other) override;
    void fields(rt::FieldVisitor& v) override;

    // Back to life after a rewarded video: 1 hit point, a shield, no further revive,
    // the seconds counting again, and no bonus state left over from before the death.
    void revive();

    double hp = 5;
    double skor = 1;
    double rivok = 9;
    double rasst = 100;
    double a = 0;
    double klick = 0;
    double sek = 0;
    double sshit = 0;
    double vozroz = 1;

private:
    bool tapAccepted() const;
    void jetStep();
    void sideLimits();
    void reachShip();
};

}  // namespace flight
