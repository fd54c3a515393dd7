// The hazard families. Every hazard kind number flies as one of them and carries a
// picture of its own (the numbers are in the kind registry): asteroids fall and spin,
// shards and UFOs fly straight at their heading for 1000 frames.
#pragma once
#include "flight/vragi.hpp"

namespace flight {

// A spinning asteroid: falls at its heading, turns by a, and leaves 600 pixels below
// the view. The families differ in whether the fall is turned by a spread and whether
// the asteroid also ends after 1000 frames.
class asteroid : public vragi {
public:
    void create() override;
    void frame() override;

protected:
    struct Flight {
        bool spread;
        bool lifetime;
    };
    explicit asteroid(Flight flight) : flight_(flight) {}
    // The spin a: 3, 6 or 9 degrees a frame, either way.
    void pickSpin();

private:
    Flight flight_;
};

class asteroid1 : public asteroid {
public:
    asteroid1() : asteroid({.spread = true, .lifetime = false}) {}
};

// Falls straight down.
class asteroid5 final : public asteroid {
public:
    asteroid5() : asteroid({.spread = false, .lifetime = false}) {}
};

class asteroid6 final : public asteroid {
public:
    asteroid6() : asteroid({.spread = true, .lifetime = false}) {}
};

class asteroid7 final : public asteroid {
public:
    asteroid7() : asteroid({.spread = true, .lifetime = false}) {}
};

class asteroid8 final : public asteroid {
public:
    asteroid8() : asteroid({.spread = true, .lifetime = true}) {}
};

// A shard: falls turned by a spread, drawn pointing along its flight.
class oskolok11 final : public vragi {
public:
    void create() override;
};

// The aiming UFO: flies toward the astronaut's side, give or take a spread.
class nlo1 final : public vragi {
public:
    void create() override;
};

// The crossing UFO: flies left or right, slightly up or down.
class nlo2 final : public vragi {
public:
    void create() override;
};

}  // namespace flight
