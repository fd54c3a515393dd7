/*
 * Slides sideways each frame to the followed astronaut's x and leaves its own y untouched.
 */
#include "flight/dira.hpp"

namespace flight {

void dira::create() { setLook("dira"); }

void dira::frame()
{
    const char* followed = g().obuchenie == 1 ? "astronavt" : "astronavt1";
    if (const rt::Entity* a = room().first(followed)) x = a->x;
}

}  // namespace flight
