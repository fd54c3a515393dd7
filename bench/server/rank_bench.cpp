// A player's place among 1,000 to 1,000,000 players, and a raised best put
// in its place, in the score server's index of every player's best.

#include "rank_index.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using jetfall::scores::BoardEntry;
using jetfall::scores::RankIndex;

std::vector<BoardEntry> players(std::int64_t n)
{
    std::mt19937_64 rng(1);
    std::vector<BoardEntry> out;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        out.push_back({"p" + std::to_string(i), static_cast<std::int64_t>(rng() % 10'000'000), i + 1, 0});
    }
    return out;
}

void BM_Place(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    RankIndex index;
    index.offer(players(n));
    std::mt19937_64 rng(2);
    std::vector<std::string> names;
    for (int i = 0; i < 4096; ++i) names.push_back("p" + std::to_string(rng() % static_cast<std::uint64_t>(n)));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(index.place(names[i++ % names.size()]));
}
BENCHMARK(BM_Place)->Arg(1000)->Arg(100'000)->Arg(1'000'000);

void BM_RaisedBest(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    RankIndex index;
    index.offer(players(n));
    std::mt19937_64 rng(3);
    std::int64_t seq = n + 1;
    std::int64_t cents = 10'000'000;
    for (auto _ : state) {
        index.offer(BoardEntry{"p" + std::to_string(rng() % static_cast<std::uint64_t>(n)), ++cents, ++seq, 0, false});
    }
}
BENCHMARK(BM_RaisedBest)->Arg(1000)->Arg(100'000)->Arg(1'000'000);

// A new player's first best at the bottom of the board, as most uploads are
// (new players' scores are mostly low, and equal scores go by who was first).
void BM_NewPlayer(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    RankIndex index;
    index.offer(players(n));
    std::int64_t seq = n + 1;
    for (auto _ : state) {
        const std::int64_t i = seq++;
        index.offer(BoardEntry{"new" + std::to_string(i), 0, i, 0, false});
    }
}
BENCHMARK(BM_NewPlayer)->Arg(1000)->Arg(100'000)->Arg(1'000'000);

void BM_LoadAtStart(benchmark::State& state)
{
    const auto all = players(state.range(0));
    for (auto _ : state) {
        RankIndex index;
        index.offer(all);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_LoadAtStart)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
