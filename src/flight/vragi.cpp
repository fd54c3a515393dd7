#include "flight/vragi.hpp"

#include "platform/runtime/runtime.hpp"

#include <iterator>

namespace flight {

namespace {

// The kinds a hazard blows up on; the tutorial's astronaut and shield by name, as they
// belong to the tutorial screen.
constexpr const char* kPartners[] = {"astronavt", "astronavt1", "shit", "shit1"};

}  // namespace

void vragi::frame()
{
    speed = skor / g().zamedl;
    if (g().bon == 2) {
        b = 0;
        blowUp(5);
    }
}

void vragi::timer(int index)
{
    if (index == 0) destroy();
}

void vragi::contact(rt::Entity& other)
{
    // Whether the touch hurts is the partner's business; the hazard only goes up in
    // flames, and stays so for 10 frames after the last frame of contact.
    if (!partnersFound_) {
        for (std::size_t i = 0; i < std::size(kPartners); ++i) partners_[i] = runtime().kinds().find(kPartners[i]);
        partnersFound_ = true;
    }
    for (const rt::KindInfo* partner : partners_)
        if (partner && other.isA(partner)) {
            blowUp(10);
            return;
        }
}

void vragi::fields(rt::FieldVisitor& v)
{
    v.field("b", b);
    v.field("skor", skor);
    v.field("a", a);
}

void vragi::blowUp(int frames)
{
    setLook("vzriv");
    angle = 0;
    setTimer(0, frames);
}

}  // namespace flight
