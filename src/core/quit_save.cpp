#include "core/quit_save.hpp"

#include "core/boot.hpp"
#include "core/game_entity.hpp"
#include "core/saves.hpp"

namespace core {

void quitSave(rt::Runtime& runtime)
{
    auto* state = static_cast<GameState*>(runtime.user);
    if (!state || !runtime.services().storage) return;
    const std::string& screen = runtime.room().name();
    // The tutorial hands out its bonuses only at its end; before the boot has read
    // "stars" the profile holds nothing worth writing.
    if (screen == "roomobuchenie" || screen == kSplashScreen) return;
    progressSave(state->g, *runtime.services().storage);
    settingsSave(state->g, *runtime.services().storage);
}

}  // namespace core
