// The settings screen's kinds, registered in one call; its exit also stands on the
// tournament menu.
#pragma once
#include "platform/runtime/kinds.hpp"

namespace settings {

void registerKinds(rt::KindRegistry& kinds);

}  // namespace settings
