// The players' places on the whole board, against the board order worked out
// the slow way, through enough players that the index splits and drops blocks.

#include "rank_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace jetfall::scores::testing {
namespace {

TEST(RankIndex, PlacesFollowTheBoardOrderAsBestsRise)
{
    std::mt19937 rng(7);
    RankIndex index;
    std::map<std::string, BoardEntry> best;
    std::int64_t seq = 0;
    const auto offer = [&](const std::string& name, std::int64_t cents) {
        const BoardEntry e{name, cents, ++seq, 0};
        index.offer(e);
        auto [it, fresh] = best.try_emplace(name, e);
        if (!fresh && ranks_before(e, it->second)) it->second = e;
    };
    const auto check = [&] {
        std::vector<BoardEntry> order;
        for (const auto& [name, e] : best) order.push_back(e);
        std::sort(order.begin(), order.end(), ranks_before);
        ASSERT_EQ(index.size(), order.size());
        for (std::size_t i = 0; i < order.size(); i += 37) {
            const auto place = index.place(order[i].name);
            ASSERT_TRUE(place) << order[i].name;
            EXPECT_EQ(place->rank, i + 1) << order[i].name;
            EXPECT_EQ(place->cents, order[i].cents);
        }
    };

    // A first load in one go, with a player twice, then one at a time.
    std::vector<BoardEntry> first;
    for (int i = 0; i < 3000; ++i)
        first.push_back({"p" + std::to_string(i), static_cast<std::int64_t>(rng() % 500), ++seq, 0});
    first.push_back({"p5", 9999, ++seq, 0});
    index.offer(first);
    for (const BoardEntry& e : first) {
        auto [it, fresh] = best.try_emplace(e.name, e);
        if (!fresh && ranks_before(e, it->second)) it->second = e;
    }
    check();
    EXPECT_EQ(index.place("p5")->rank, 1U);

    for (int i = 0; i < 20000; ++i) offer("p" + std::to_string(rng() % 6000), rng() % 1000);
    check();
    // Everyone climbs to one score: the ties rank by who reached it first.
    for (int i = 0; i < 6000; ++i) offer("p" + std::to_string(i), 5000);
    check();
    EXPECT_FALSE(index.place("nobody"));
}

}  // namespace
}  // namespace jetfall::scores::testing
