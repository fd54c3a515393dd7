// The galaxy menu's kinds and its decoration kind numbers, registered in one call.
#pragma once
#include "platform/runtime/kinds.hpp"

namespace menu {

void registerKinds(rt::KindRegistry& kinds);

}  // namespace menu
