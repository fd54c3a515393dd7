// Uploads allowed per client address: a bucket of `burst` uploads per address
// that refills at `per_minute`, so a player sends a few scores in a row but a
// script cannot flood the table.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace jetfall::scores {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // per_minute 0 switches the limit off.
    RateLimiter(double per_minute, double burst);

    // Takes one upload from the address's bucket; false when it is empty.
    bool allow(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    double refill(Bucket& b, Clock::time_point now) const;
    void forget_full_buckets(Clock::time_point now);

    const double per_second_;
    const double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t sweep_at_;
};

}  // namespace jetfall::scores
