// Watching a run from the leaderboard: the record the server gave is played in a game
// of its own (its own profile, saves and draws, so the player's are untouched), drawn
// into this screen frame by frame with the recorded finger shown on top. The menu
// button in the corner, or Back, returns to the tournament menu.
#pragma once
#include "core/button.hpp"
#include "core/game_entity.hpp"
#include "tournament/replay.hpp"

#include <filesystem>
#include <memory>
#include <vector>

namespace tournament {

inline constexpr const char* kWatchScreen = "prosmotrturnir";

class prosmotr final : public core::GameEntity {
public:
    prosmotr();
    ~prosmotr() override;

    void create() override;
    void frame() override;
    void draw(rt::Canvas& canvas) override;
    void fields(rt::FieldVisitor& v) override;

    double konec = 0;  // 1 once the record is played out

    // The watched game, for the tests: null when there was nothing to watch.
    const Replay* replay() const { return replay_.get(); }

    // A press leaves a ring that widens and fades over this many frames.
    static constexpr int kRingFrames = 20;

private:
    struct Ring {
        double x, y;  // in view coordinates
        int age = 0;
    };
    std::shared_ptr<const RunRecord> record_;
    std::filesystem::path scratch_;
    std::unique_ptr<Replay> replay_;
    std::vector<Ring> rings_;
    bool wasDown_ = false;
};

// The way back from a watched run, where the run's own menu button stands.
class exit_buttonprosmotr final : public core::Button {
public:
    exit_buttonprosmotr() : Button("sprbuttonmenu", "sprbuttonmenu1", Acts::AfterOwnPress, Back::WayBack) {}
    void create() override;
    void frame() override;

private:
    void act() override;
};

}  // namespace tournament
