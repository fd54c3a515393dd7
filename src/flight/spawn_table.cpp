/*
 * Builds the pools of all sixteen levels once, on the first lookup, by adding each row's new kinds
 * to a running pool. The spans handed out view static storage, so callers may keep them but own
 * nothing.
 */
#include "flight/spawn_table.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace flight {

namespace {

struct Row {
    std::vector<int> added;  // each level's pool is the one before it plus these
    std::vector<int> intervals;
};

const std::array<Row, kLastLevel> kRows{{
    {{109, 111, 112, 113, 121, 122}, {20, 40, 60}},
    {{114}, {20, 40, 60}},
    {{123}, {10, 20, 40, 60}},
    {{115}, {10, 20, 40, 60}},
    {{124}, {10, 20, 40, 60}},
    {{116}, {5, 10, 20, 40, 60}},
    {{125}, {5, 10, 20, 40, 60}},
    {{117}, {5, 10, 20, 40, 60}},
    {{130}, {5, 10, 20, 40, 60}},
    {{118}, {5, 10, 20, 40, 60}},
    {{131}, {5, 10, 20, 45, 50}},
    {{132}, {5, 10, 20, 40, 50}},
    {{133}, {5, 10, 20, 45}},
    {{134}, {5, 10, 20, 40}},
    {{135}, {5, 10, 20, 40}},
    {{}, {5, 10, 20, 35, 40}},
}};

// The spans in levels view the vectors in pools, so a copied Levels would still point into the
// original.
struct Levels {
    std::array<std::vector<int>, kLastLevel> pools;
    std::array<SpawnLevel, kLastLevel> levels;

    Levels()
    {
        std::vector<int> pool;
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            // Level 3, for example, gets the six kinds of level 1, then 114 and 123: eight in all.
            pool.insert(pool.end(), kRows[i].added.begin(), kRows[i].added.end());
            pools[i] = pool;
            // Views the stored copy, not the local pool, which keeps growing and ends with the
            // constructor.
            levels[i] = {pools[i], kRows[i].intervals};
        }
    }
};

}  // namespace

const SpawnLevel* spawnLevel(double lvl)
{
    static const Levels table;
    if (lvl < kFirstLevel || lvl > kLastLevel || lvl != std::floor(lvl)) return nullptr;
    return &table.levels[static_cast<std::size_t>(lvl) - kFirstLevel];
}

}  // namespace flight
