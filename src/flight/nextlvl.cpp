/*
 * Advances the level, credits the clicks, then saves before changing rooms.
 */
#include "flight/nextlvl.hpp"

#include "core/saves.hpp"

namespace flight {

void nextlvl::act()
{
    g().lvl += 1;
    g().ssshit = 1;
    g().kolvokriptonit += g().schet;
    core::kryptoniteSave(g(), store());
    goTo("room0");
}

}  // namespace flight
