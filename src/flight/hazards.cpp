#include "flight/hazards.hpp"

#include "flight/astronavt.hpp"
#include "flight/objCamera.hpp"

#include <array>

namespace flight {

namespace {

constexpr std::array<double, 6> kFallSpeeds{2, 3, 5, 6, 7, 8};
constexpr std::array<double, 5> kAimingSpeeds{4, 5, 6, 7, 8};
constexpr std::array<double, 3> kCrossingSpeeds{4, 5, 6};
constexpr std::array<double, 3> kSpins{3, 6, 9};
// A turn off the straight line: never 0, up to 40 degrees either way.
constexpr std::array<double, 16> kSpread{-40, -35, -30, -25, -20, -15, -10, -5, 5, 10, 15, 20, 25, 30, 35, 40};
constexpr std::array<double, 14> kCrossingTilt{-35, -30, -25, -20, -15, -10, -5, 5, 10, 15, 20, 25, 30, 35};

template <std::size_t N>
double pickFrom(rt::Random& random, const std::array<double, N>& values)
{
    return random.pick(std::span<const double>(values));
}

constexpr double kDown = 270;
constexpr int kLifeFrames = 1000;
// Asteroids leave this far below the view centre, 600 pixels below the view.
constexpr double kRemovalBelow = 1200;

// The artist draws shards and UFOs pointing right with their top up; a UFO flying
// leftward is flipped top to bottom so that it does not fly upside down.
void pointAlongHeading(rt::Entity& e, bool flipLeftward)
{
    e.angle = e.direction;
    if (flipLeftward && e.angle >= 90) e.yscale = -1;
}

}  // namespace

void asteroid::create()
{
    skor = pickFrom(random(), kFallSpeeds);
    pickSpin();
    direction = kDown + (flight_.spread ? pickFrom(random(), kSpread) : 0);
    if (flight_.lifetime) setTimer(0, kLifeFrames);
}

void asteroid::pickSpin() { a = pickFrom(random(), kSpins) * random().pick({1.0, -1.0}); }

void asteroid::frame()
{
    // A positive spin turns it clockwise on screen.
    angle -= a / g().zamedl;
    vragi::frame();
    const objCamera* camera = find<objCamera>();
    const double cameraY = camera ? camera->y : viewY();
    if (y > cameraY + kRemovalBelow) destroy();
}

void oskolok11::create()
{
    skor = pickFrom(random(), kFallSpeeds);
    direction = kDown + pickFrom(random(), kSpread);
    pointAlongHeading(*this, false);
    setTimer(0, kLifeFrames);
}

void nlo1::create()
{
    skor = pickFrom(random(), kAimingSpeeds);
    // The campaign's astronaut, or the tutorial's on the tutorial screen.
    const rt::Entity* target = find<astronavt>();
    if (!target) target = room().first("astronavt1");
    const double targetX = target ? target->x : x;
    if (x > targetX) direction = 180 + pickFrom(random(), kSpread);
    else if (x < targetX) direction = pickFrom(random(), kSpread);
    else direction = 0;
    pointAlongHeading(*this, true);
    setTimer(0, kLifeFrames);
}

void nlo2::create()
{
    skor = pickFrom(random(), kCrossingSpeeds);
    direction = random().pick({0.0, 180.0}) + pickFrom(random(), kCrossingTilt);
    pointAlongHeading(*this, true);
    setTimer(0, kLifeFrames);
}

}  // namespace flight
