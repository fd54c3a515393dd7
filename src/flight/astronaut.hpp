// What the campaign's astronaut and the tutorial's have in common: their fields, the
// fall, the 34-step jet straight away from the pointer, the jet flash with its sound,
// the seconds counted while alive and the hit an armed hazard deals.
#pragma once
#include "core/game_entity.hpp"

namespace flight {

class vragi;

class Astronaut : public core::GameEntity {
public:
    Astronaut() { handlesContacts = true; }
    // Half size, at depth 1, not moved by speed; every run begins with no bonus in force.
    void create() override;
    // Timer 2: one more second every 60 frames while alive.
    void timer(int index) override;
    void fields(rt::FieldVisitor& v) override;

    double hp = 5;
    double skor = 1;     // fall speed, pixels per frame, downward
    double rivok = 9;    // length of the next jet step
    double rasst = 100;  // what is left of the jet; each step uses 3
    double a = 0;        // 1 while a jet is in progress
    double klick = 0;
    double sek = 0;
    double sshit = 0;
    double vozroz = 1;

protected:
    // A press in this frame by a living astronaut, above the bottom band where the
    // bonus buttons sit.
    bool pressAboveBand() const;
    void fall()
    {
        skor += 0.04;
        y += skor;
    }
    // A jet at full strength, restarting one in progress.
    void startJet();
    // One step of the jet, away from the pointer as it stands in this frame.
    void jetStep();
    // A jet whose length is used up ends, and the next one starts full.
    void endSpentJet();
    // The jet flash on the astronaut, and the jet sound.
    void flash();
    // An armed hazard against an unshielded astronaut: a hit sound, one hit point, and
    // the hazard disarmed so that it hurts once.
    void takeHit(vragi& hazard);
};

}  // namespace flight
