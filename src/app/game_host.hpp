// The game put together: its profile, its runtime with every kind and screen, and the
// services it was given. Shared by the window and the headless runner.
#pragma once
#include "app/options.hpp"
#include "core/game_entity.hpp"
#include "platform/looks.hpp"
#include "tournament/outbox.hpp"
#include "tournament/replay.hpp"

#include <memory>
#include <string>

namespace app {

class GameHost {
public:
    GameHost(const Options& options, rt::Services services, std::uint64_t seed);

    // Boots from the splash, or enters --start with the profile the boot would leave,
    // then applies --set. False with an error for an unknown screen or global.
    bool start(std::string* error);

    rt::Runtime& runtime() { return runtime_; }
    core::GameState& state() { return state_; }
    const tournament::RunRecorder& recorder() const { return recorder_; }
    // A script changed the game behind the player's inputs (set, poke, remove): the
    // run under way can no longer be played again from its record.
    void changedByHand() { recorder_.changedByHand(); }

    // Sets a global by name from a number or a text. False for an unknown name or a
    // value of the wrong kind.
    bool setGlobal(std::string_view name, std::string_view value, bool quoted);

private:
    const Options& options_;
    core::GameState state_;
    rt::Runtime runtime_;
    tournament::Outbox outbox_;
    tournament::RunRecorder recorder_;
};

// The folder of the save files: --save-dir, or the user's preference folder.
std::filesystem::path saveFolder(const Options& options);

}  // namespace app
