// A rewarded video service: something that may or may not be able to show a video now.
// While a video covers the screen, the window stops running the game's frames.
#pragma once
#include <string_view>

namespace rt {

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual void init(std::string_view gameId, bool testMode) = 0;
    virtual bool canShow() const = 0;
    virtual void show() = 0;
    // True while a video holds the screen.
    virtual bool showing() const { return false; }
};

// The desktop's stand-in for a rewarded video: a few seconds of a full-screen picture
// that can be closed early. Its availability is a setting. With no length (the
// headless runner) a video takes no time at all.
class SimulatedVideo final : public RewardedVideo {
public:
    SimulatedVideo(bool available, double seconds) : available_(available), seconds_(seconds), instant_(seconds <= 0) {}
    void init(std::string_view, bool) override { initialised_ = true; }
    bool canShow() const override { return available_ && !showing_; }
    void show() override
    {
        if (!canShow()) return;
        ++shown_;
        elapsed_ = 0;
        showing_ = !instant_;
    }
    bool showing() const override { return showing_; }
    // Driven by the window: time passes, a tap on the close cross ends it.
    void advance(double seconds)
    {
        if (!showing_) return;
        elapsed_ += seconds;
        if (elapsed_ >= seconds_) showing_ = false;
    }
    void close() { showing_ = false; }
    double progress() const { return seconds_ > 0 ? elapsed_ / seconds_ : 1; }
    double elapsed() const { return elapsed_; }
    bool initialised() const { return initialised_; }
    int shown() const { return shown_; }
    void setAvailable(bool available) { available_ = available; }

private:
    bool available_;
    double seconds_;
    bool instant_;
    double elapsed_ = 0;
    bool showing_ = false;
    bool initialised_ = false;
    int shown_ = 0;
};

}  // namespace rt
