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

// Stands in for the real audio until it is open, so that opening the device need not
// delay the first frame: tracks asked to loop meanwhile count as playing and start when
// it comes, effects asked for before then are not heard.
class LateAudio final : public Audio {
public:
    void attach(Audio* real)
    {
        real_ = real;
        if (!real_) return;
        for (const std::string& track : looping_) real_->loop(track);
        looping_.clear();
        if (paused_) real_->pause(true);
    }
    void play(std::string_view sound) override
    {
        if (real_) real_->play(sound);
    }
    void loop(std::string_view track) override
    {
        if (real_)
            real_->loop(track);
        else
            looping_.insert(std::string(track));
    }
    void stop(std::string_view track) override
    {
        if (real_)
            real_->stop(track);
        else
            looping_.erase(std::string(track));
    }
    bool playing(std::string_view track) const override
    {
        return real_ ? real_->playing(track) : looping_.contains(std::string(track));
    }
    void pause(bool paused) override
    {
        paused_ = paused;
        if (real_) real_->pause(paused);
    }

private:
    Audio* real_ = nullptr;
    std::unordered_set<std::string> looping_;
    bool paused_ = false;
};

}  // namespace rt
