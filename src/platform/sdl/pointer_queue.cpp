#include "platform/sdl/pointer_queue.hpp"

namespace rt::sdl {

void PointerQueue::push()
{
    // A flood of taps while the game is slow is dropped from the oldest end.
    if (queued_.size() >= kMaxQueued) queued_.pop_front();
    queued_.push_back(live_);
}

void PointerQueue::press(double x, double y)
{
    live_ = {true, x, y};
    if (swallowing_) return;
    push();
}

void PointerQueue::release(double x, double y)
{
    live_ = {false, x, y};
    if (swallowing_) {
        swallowing_ = false;
        return;
    }
    push();
}

void PointerQueue::move(double x, double y)
{
    // Queued presses and releases keep the point where they happened.
    live_.x = x;
    live_.y = y;
}

PointerInput PointerQueue::next()
{
    if (swallowing_) return {false, live_.x, live_.y};
    if (queued_.empty()) return live_;
    PointerInput state = queued_.front();
    queued_.pop_front();
    return state;
}

void PointerQueue::swallowUntilRelease()
{
    queued_.clear();
    swallowing_ = live_.down;
}

void PointerQueue::reset()
{
    queued_.clear();
    swallowing_ = false;
    live_.down = false;
}

}  // namespace rt::sdl
