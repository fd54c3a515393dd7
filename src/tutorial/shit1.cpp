/*
 * Gives the shared shield code the tutorial's astronaut to follow, or null without one.
 */
#include "tutorial/shit1.hpp"

#include "tutorial/astronavt1.hpp"

namespace tutorial {

flight::Astronaut* shit1::wearer() const
{
    return find<astronavt1>();
}

}  // namespace tutorial
