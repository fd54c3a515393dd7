// The shop's and the roulette's kinds, registered in one call.
#pragma once
#include "platform/runtime/kinds.hpp"

namespace shop {

void registerKinds(rt::KindRegistry& kinds);

}  // namespace shop
