// The tournament's pickups, falling like hazards but kinds of their own: the shield,
// explosion and slow-down pickups park in the bonus bar when the astronaut takes them
// and, five frames later, run their bonus for a fixed span through the same bonus
// state the campaign's buttons drive; the hit-point pickup gives one hit point.
#pragma once
#include "core/game_entity.hpp"

#include <array>

namespace flight {
class astronavt;
}

namespace tournament {

// The kind numbers the spawner picks among: bonnus1 .. bonnus4.
inline constexpr std::array<int, 4> kPickupNumbers = {126, 127, 128, 129};

// What every pickup shares: the fall, turned by a spread and slowed with the hazards.
class Pickup : public core::GameEntity {
public:
    Pickup() { handlesContacts = true; }
    void create() override;
    void fields(rt::FieldVisitor& v) override;

    double skor = 0;  // fall speed before the slow-down divisor
    double a = 0;     // spin, as a hazard's; a pickup does not turn
    double b = 1;     // armed flag, as a hazard's; a pickup never hurts

protected:
    void fall();
    // The astronaut, if it is alive and this is it.
    flight::astronavt* takenBy(rt::Entity& other) const;
};

// The three that park and run a bonus.
class ParkingPickup : public Pickup {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void contact(rt::Entity& other) override;
    void fields(rt::FieldVisitor& v) override;

    double stop = 0;   // 1 once parked in the bar
    double aktiv = 0;  // frames of the bonus left

    // Ends the bonus if it is the one in force, then goes: another pickup was taken.
    void displace();

protected:
    struct Bonus {
        double running;  // the bonus state while it counts
        int span;        // frames
    };
    explicit ParkingPickup(Bonus bonus) : bonus_(bonus) {}
    // The kind's own part of the contact, after the shared parking.
    virtual void taken(flight::astronavt& hero) = 0;
    // Timer 0, five frames after the contact; timer 2 for the shield.
    virtual void start() = 0;
    virtual void startLate() {}
    // Each frame the bonus counts.
    virtual void counted() {}
    // The kind's part of the end of its bonus.
    virtual void end() = 0;
    // Whether the bonus state is this pickup's: counting, or on its way to it.
    virtual bool inForce() const { return g().bon == bonus_.running; }

private:
    Bonus bonus_;
    bool started_ = false;
};

class bonnus1 final : public ParkingPickup {
public:
    bonnus1() : ParkingPickup({1.5, 300}) {}

private:
    void taken(flight::astronavt& hero) override;
    void start() override;
    void startLate() override;
    void end() override;
    bool inForce() const override { return g().bon == 1 || g().bon == 1.5; }
};

class bonnus2 final : public ParkingPickup {
public:
    bonnus2() : ParkingPickup({2, 300}) {}

private:
    void taken(flight::astronavt& hero) override;
    void start() override;
    void end() override;
};

class bonnus3 final : public ParkingPickup {
public:
    bonnus3() : ParkingPickup({3, 500}) {}

private:
    void taken(flight::astronavt& hero) override;
    void start() override;
    void counted() override;
    void end() override;
};

class bonnus4 final : public Pickup {
public:
    void frame() override;
    void contact(rt::Entity& other) override;
};

}  // namespace tournament
