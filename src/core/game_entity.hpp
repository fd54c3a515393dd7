// The base of every kind of the game: an entity that reaches the profile and the
// game's services through its runtime.
#pragma once
#include "core/profile.hpp"
#include "platform/audio/audio.hpp"
#include "platform/dialogs/dialogs.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"

#include <memory>
#include <string_view>

namespace tournament {
class Outbox;
class RunRecorder;
struct RunRecord;
}

namespace core {

// What the runtime's user pointer holds: the profile that lives from launch to exit.
struct GameState {
    Profile g;
    // The score server's base address ("https://host/"), the paths go under it.
    std::string scoreServer;
    // The scores on their way to the server, on whichever screen their replies come;
    // none where the game runs without one (some tests).
    tournament::Outbox* outbox = nullptr;
    // The record of the tournament run under way or last played; none in some tests.
    const tournament::RunRecorder* recorder = nullptr;
    // The run a press on the leaderboard chose to watch.
    std::shared_ptr<const tournament::RunRecord> watched;
};

class GameEntity : public rt::Entity {
protected:
    Profile& g() const { return static_cast<GameState*>(runtime().user)->g; }
    GameState& state() const { return *static_cast<GameState*>(runtime().user); }
    rt::IniStore& store() const { return *runtime().services().storage; }
    rt::Audio& audio() const { return *runtime().services().audio; }
    rt::RewardedVideo& video() const { return *runtime().services().video; }
    // Null where the game runs without them (some tests).
    rt::HttpClient* http() const { return runtime().services().http; }
    rt::Dialogs* dialogs() const { return runtime().services().dialogs; }
    rt::Random& random() const { return runtime().random(); }
    const rt::Touch& touch() const { return runtime().touch(); }
    void goTo(std::string_view screen) const { runtime().goTo(screen); }
    // The view centre, where screen-fixed things are placed from.
    double viewX() const { return room().viewX; }
    double viewY() const { return room().viewY; }

    template <class T>
    T* make(double px, double py, double pdepth) const
    {
        return room().template create<T>(px, py, pdepth);
    }
    template <class T>
    T* find() const
    {
        return room().template first<T>();
    }
    template <class T>
    bool exists() const
    {
        return room().template exists<T>();
    }
};

}  // namespace core
