// The game's one source of randomness: a small seeded generator (xoshiro256**),
// so that a seed and an input script always replay the same game.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace rt {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed)
    {
        for (auto& word : s_) {
            seed += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // A uniform real in [0, n).
    double real(double n) { return static_cast<double>(next() >> 11) * 0x1.0p-53 * n; }

    // A uniform whole number in [0, n), n > 0, without modulo bias.
    std::uint64_t below(std::uint64_t n)
    {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
        std::uint64_t r;
        do {
            r = next();
        } while (r >= limit);
        return r % n;
    }

    // The whole state: what a run's record keeps to draw the same numbers again.
    std::array<std::uint64_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void setState(const std::array<std::uint64_t, 4>& state)
    {
        for (int i = 0; i < 4; ++i) s_[i] = state[i];
    }

    template <class T>
    T pick(std::span<const T> values)
    {
        return values[below(values.size())];
    }
    template <class T>
    T pick(std::initializer_list<T> values)
    {
        return pick(std::span<const T>(values.begin(), values.size()));
    }
    template <class T>
    T pick(const std::vector<T>& values)
    {
        return pick(std::span<const T>(values));
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4]{};
};

}  // namespace rt
