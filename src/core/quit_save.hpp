// What the game keeps when it closes or leaves the foreground: the progress and the
// settings, so that stars and purchases earned since the last save point survive.
#pragma once
#include "platform/runtime/runtime.hpp"

namespace core {

void quitSave(rt::Runtime& runtime);

}  // namespace core
