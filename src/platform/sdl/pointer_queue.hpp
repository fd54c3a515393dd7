// The pointer states the window hands the game, one per 60 Hz step. Presses and
// releases are queued so that a tap shorter than a step still reaches the game as a
// press in one step and a release in the next, each where it happened; moves only
// update the latest state, which the game sees once the queue is empty.
#pragma once
#include "platform/runtime/touch.hpp"

#include <deque>

namespace rt::sdl {

class PointerQueue {
public:
    void press(double x, double y);
    void release(double x, double y);
    void move(double x, double y);
    // The state for the next step.
    PointerInput next();
    // From now until the pointer is next released the game sees it up (a tap that
    // closed the video is not the game's). Clears what was queued.
    void swallowUntilRelease();
    // Forgets every queued change and lifts the pointer (the game was away).
    void reset();
    const PointerInput& latest() const { return live_; }

private:
    static constexpr std::size_t kMaxQueued = 16;
    void push();

    PointerInput live_;
    std::deque<PointerInput> queued_;
    bool swallowing_ = false;
};

}  // namespace rt::sdl
