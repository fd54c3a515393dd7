// Sound as the game asks for it: one-shot effects and looping tracks, by name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rt {

class Audio {
public:
    virtual ~Audio() = default;
    virtual void play(std::string_view sound) = 0;
    virtual void loop(std::string_view track) = 0;
    virtual void stop(std::string_view track) = 0;
    virtual bool playing(std::string_view track) const = 0;
    // Leaving the foreground silences everything until the game returns.
    virtual void pause(bool paused) {}
};

// Audio that only writes down what was asked of it: the headless runner's and the tests'.
class RecordedAudio final : public Audio {
public:
    struct Call {
        std::uint64_t frame;
        std::string op;  // "play", "loop" or "stop"
        std::string name;
    };

    void setFrame(std::uint64_t frame) { frame_ = frame; }
    void play(std::string_view sound) override { calls_.push_back({frame_, "play", std::string(sound)}); }
    void loop(std::string_view track) override
    {
        calls_.push_back({frame_, "loop", std::string(track)});
        looping_.insert(std::string(track));
    }
    void stop(std::string_view track) override
    {
        calls_.push_back({frame_, "stop", std::string(track)});
        looping_.erase(std::string(track));
    }
    bool playing(std::string_view track) const override { return looping_.contains(std::string(track)); }

    // Everything recorded since the last take.
    std::vector<Call> take() { return std::exchange(calls_, {}); }

private:
    std::uint64_t frame_ = 0;
    std::vector<Call> calls_;
    std::unordered_set<std::string> looping_;
};

}  // namespace rt
