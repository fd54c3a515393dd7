// The tournament's screens and kinds, for the game's tables.
#pragma once
#include "platform/runtime/runtime.hpp"

namespace tournament {

inline constexpr const char* kTournamentMenu = "roomturmenu";
inline constexpr const char* kTournamentRun = "roomturnir";

void registerKinds(rt::KindRegistry& kinds);
void addScreens(rt::Runtime& runtime);

}  // namespace tournament
