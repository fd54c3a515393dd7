// The tutorial's kinds and its screen, roomobuchenie: a new player's scripted first flight.
#pragma once
#include "platform/runtime/runtime.hpp"

namespace tutorial {

inline constexpr const char* kScreen = "roomobuchenie";

void registerKinds(rt::KindRegistry& kinds);
void addScreen(rt::Runtime& runtime);

}  // namespace tutorial
