// What the campaign's spawner drops on each level: the pool of hazard kind numbers it
// picks from and the intervals it picks between one hazard and the next.
#pragma once
#include <span>

namespace flight {

inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 16;

struct SpawnLevel {
    std::span<const int> pool;
    std::span<const int> intervals;  // frames
};

// The level's row; nullptr for anything but a whole level 1 .. 16.
const SpawnLevel* spawnLevel(double lvl);

}  // namespace flight
