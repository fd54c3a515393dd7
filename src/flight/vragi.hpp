// The hazard base: every falling or flying hazard carries an armed flag and blows up
// on touching an astronaut or a shield. The families below give each hazard kind
// number its flight.
#pragma once
#include "core/game_entity.hpp"

#include <array>

namespace flight {

// Hazards stand on a contact layer of their own and take no contacts from one another:
// they blow up on the astronaut and the shield only, and a crowd of them costs the
// contact phase no pairs among themselves.
inline constexpr std::uint8_t kHazardLayer = 1u << 1;

class vragi : public core::GameEntity {
public:
    vragi()
    {
        handlesContacts = true;
        contactLayers = kHazardLayer;
        contactsWith = static_cast<std::uint8_t>(~kHazardLayer);
    }
    // Speed by the slow-down divisor, then the explosion state while the explosion
    // bonus runs. Every family runs this each frame.
    void frame() override;
    // Timer 0 ends the hazard: its 1000-frame life, or the few frames of its explosion.
    void timer(int index) override;
    void contact(rt::Entity& other) override;
    void fields(rt::FieldVisitor& v) override;

    double b = 1;     // armed: only an armed hazard can hurt
    double skor = 0;  // flight speed, pixels per frame
    double a = 0;     // spin, degrees per frame (spinning asteroids)

protected:
    // Shows the explosion, upright, and ends the hazard that many frames later unless
    // it is blown up again before.
    void blowUp(int frames);

private:
    // The partner kinds, found by name once: hazards touch each other in crowds, and
    // every touch asks this.
    std::array<const rt::KindInfo*, 4> partners_{};
    bool partnersFound_ = false;
};

}  // namespace flight
