// Recording a tournament run as it is played, and playing a record again.
#pragma once
#include "platform/runtime/runtime.hpp"
#include "platform/video.hpp"
#include "tournament/record.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace core {
struct GameState;
}

namespace tournament {

// Watches the runtime and keeps the record of the tournament run under way: a record
// starts each time the run's screen is entered (a restart too) and ends when another
// screen is. Install it as the runtime's input tap, and give the game the video
// service it hands out (it passes every question on to the real one and notes the
// answers).
class RunRecorder final : public rt::InputTap, public rt::RewardedVideo {
public:
    RunRecorder(rt::Runtime& runtime, core::GameState& state, rt::RewardedVideo* video);

    // Records the runs of another screen instead (the headless runner's level runs for
    // the determinism checks).
    void recordScreen(std::string screen) { screen_ = std::move(screen); }

    // The run being played, or the last one played: null before any.
    const RunRecord* record() const { return record_ ? &*record_ : nullptr; }
    // Whether record() is the run under way.
    bool recording() const { return recording_; }
    // Whether record() plays again to the run as it went: false once something other
    // than the player's inputs changed the run under way (a test script's poke).
    bool faithful() const { return faithful_; }
    void changedByHand()
    {
        if (recording_) faithful_ = false;
    }

    void entering(std::string_view screen) override;
    void stepping(const rt::PointerInput& input, bool back) override;

    void init(std::string_view gameId, bool testMode) override;
    bool canShow() const override;
    void show() override;
    bool showing() const override;

private:
    rt::Runtime& runtime_;
    core::GameState& state_;
    rt::RewardedVideo* video_;
    std::optional<RunRecord> record_;
    bool recording_ = false;
    bool faithful_ = true;
    rt::PointerInput last_;
    std::string screen_ = "roomturnir";
};


// How a replayed run ended.
struct RunEnd {
    bool lost = false;           // the astronaut is lost at the record's last frame
    double score = 0;            // the run's score then, as the game would send it
    std::uint32_t lossFrame = 0; // the frame the last loss came in (0: none)
    std::uint32_t frames = 0;    // frames played
    bool closed = false;         // the game asked to close before the end
};

// A record played frame by frame: the window shows one so (jetfall --replay).
class Replay {
public:
    // Silent without an audio; fonts for the texts the screens measure, none for a
    // replay that only checks a score. The record must outlive the replay.
    Replay(const RunRecord& record, const rt::LookTable& looks, const std::filesystem::path& scratch,
           const rt::FontMetrics* fonts = nullptr, rt::Audio* audio = nullptr);
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Enters the record's screen as the run found it; false with the reason for a
    // record of another version, longer than frameCap, or of no screen of the game's.
    bool start(std::string* error, std::uint32_t frameCap = kMaxRecordFrames);
    // The next frame with its inputs; false once the record is played out (its last
    // frame, its screen left or the game closed).
    bool step();
    bool done() const { return done_; }
    // The end so far.
    const RunEnd& end() const { return end_; }
    // The recorded finger as the last frame had it.
    const rt::PointerInput& pointer() const { return pointer_; }
    rt::Runtime& runtime();
    core::GameState& state();

private:
    struct Parts;
    const RunRecord& record_;
    std::unique_ptr<Parts> parts_;
    RunEnd end_;
    rt::PointerInput pointer_;
    std::size_t next_ = 0;
    bool started_ = false, done_ = false, wasLost_ = false;
};

// Plays a record (from its screen's entry) through the headless runtime with the game's kinds and screens, no
// window, no sound, no network; scratch is a folder the run's saves may go to
// (nothing in it is read for the run). At most frameCap frames are played.
std::optional<RunEnd> replayRun(const RunRecord& record, const rt::LookTable& looks,
                                const std::filesystem::path& scratch, std::string* error,
                                std::uint32_t frameCap = kMaxRecordFrames);

// The same, with a hook after each frame (the check program prints the state there).
struct ReplayHooks {
    std::function<void(rt::Runtime&, core::GameState&)> afterFrame;
    std::function<void(rt::Runtime&, core::GameState&)> atEnd;
};
std::optional<RunEnd> replayRun(const RunRecord& record, const rt::LookTable& looks,
                                const std::filesystem::path& scratch, std::string* error,
                                std::uint32_t frameCap, const ReplayHooks& hooks);

}  // namespace tournament
