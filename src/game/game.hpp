// The two tables that tie the game together: the kinds it can make and its screens.
#pragma once
#include "platform/runtime/runtime.hpp"

namespace game {

void registerKinds(rt::KindRegistry& kinds);
void addScreens(rt::Runtime& runtime);

}  // namespace game
