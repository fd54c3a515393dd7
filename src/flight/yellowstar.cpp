#include "flight/yellowstar.hpp"
#include "platform/math/exact_math.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace flight {

namespace {

struct Slot {
    double x, y;
    double depth;  // each star lies over the ones before it
};

// An arch: the outer slots lowest, the middle one highest.
constexpr std::array<Slot, 5> kSlots{{
    {120, 490, -4},
    {192, 417, -5},
    {292, 386, -6},
    {398, 415, -7},
    {475, 490, -8},
}};

constexpr double kFlightSpeed = 5;
constexpr int kWait = 10;

const Slot* slotOf(double number)
{
    if (number < 1 || number > static_cast<double>(kSlots.size()) || number != std::floor(number)) return nullptr;
    return &kSlots[static_cast<std::size_t>(number) - 1];
}

}  // namespace

void yellowstar::create()
{
    setLook("yellowstar");
    koordinata = 0;
    setTimer(0, kWait);
}

void yellowstar::timer(int index)
{
    // The next star leaves 20 frames after this one, so star2 is still this star's number.
    if (index == 0 && slotOf(g().star2)) koordinata = g().star2;
}

void yellowstar::frame()
{
    const Slot* slot = slotOf(koordinata);
    if (!slot) return;
    depth = slot->depth;
    // It comes from above every slot and stays once it is down to its slot's height.
    // Reaching that height exactly counts too: a star that lands level with its target
    // but beside it would otherwise be sent sideways across it and back for ever.
    if (y >= slot->y) {
        speed = 0;
        return;
    }
    direction = rt::math::atan2(y - slot->y, slot->x - x) * 180 / std::numbers::pi;
    speed = kFlightSpeed;
}

void yellowstar::fields(rt::FieldVisitor& v) { v.field("koordinata", koordinata); }

}  // namespace flight
