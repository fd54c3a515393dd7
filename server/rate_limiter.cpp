/*
 * Token buckets, one per address, whose balance is worked out from the time passed whenever the
 * address calls or a sweep runs, so no timer is needed.
 */
#include "rate_limiter.hpp"

#include <algorithm>

namespace jetfall::scores {
namespace {

// Buckets are forgotten once full again; the table is swept when it doubles.
constexpr std::size_t kFirstSweep = 4096;

}  // namespace

// A burst under 1 is raised to 1, or no bucket could ever hold the whole token that an upload
// costs.
RateLimiter::RateLimiter(double per_minute, double burst)
    : per_second_(per_minute / 60.0), burst_(std::max(burst, 1.0)), sweep_at_(kFirstSweep)
{
}

double RateLimiter::refill(Bucket& b, Clock::time_point now) const
{
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + std::max(elapsed, 0.0) * per_second_);
    b.last = now;
    return b.tokens;
}

void RateLimiter::forget_full_buckets(Clock::time_point now)
{
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        it = refill(it->second, now) >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    // Twice the survivors, at least 4096: with 3000 left the next sweep waits for 6000 buckets.
    sweep_at_ = std::max(kFirstSweep, buckets_.size() * 2);
}

bool RateLimiter::allow(const std::string& address, Clock::time_point now)
{
    if (per_second_ <= 0) return true;
    const std::lock_guard lock(mutex_);
    if (buckets_.size() >= sweep_at_) forget_full_buckets(now);
    // A new bucket starts full, so forgetting a full one changes no answer.
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) refill(b, now);
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace jetfall::scores
