// What the score server's check of an uploaded run costs: verify_run (unpack, play
// again to the end, compare the score) on the recorded tournament runs of
// tests/records, on one thread and on several at once (per core: items_per_second of
// the one-thread case), and an hour of idle input, the longest a record may be.
#include "verifier.hpp"

#include "platform/looks.hpp"
#include "tournament/record.hpp"

#include "../bench_looks.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using benchlooks::looks;

std::filesystem::path scratch(int thread)
{
    auto d = std::filesystem::temp_directory_path() /
             ("jetfall-verify-bench-" + std::to_string(::getpid()) + "-" + std::to_string(thread));
    std::filesystem::create_directories(d);
    return d;
}

std::string packed(const char* file)
{
    std::ifstream in(std::string(JETFALL_RECORDS_DIR) + "/" + file, std::ios::binary);
    std::ostringstream raw;
    raw << in.rdbuf();
    std::string error;
    const auto record = tournament::decodeRecord(raw.str(), &error);
    if (!record) {
        std::cerr << file << ": " << error << "\n";
        std::exit(1);
    }
    return tournament::packRecord(*record);
}

void run(benchmark::State& state, const std::string& bytes, std::int64_t cents)
{
    const auto dir = scratch(state.thread_index());
    std::uint32_t frames = 0;
    for (auto _ : state) {
        const auto v = jetfall::scores::verify_run(bytes, cents, looks(), dir, 0, std::chrono::seconds(60));
        frames = v.frames;
        benchmark::DoNotOptimize(v.verdict);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["minutes"] = benchmark::Counter(frames / 3600.0, benchmark::Counter::kAvgThreads);
    std::filesystem::remove_all(dir);
}

// Five minutes steered throughout (the astronaut still flying at the end: played to
// its last frame, then refused as not lost).
void FiveMinuteRun(benchmark::State& state)
{
    static const std::string bytes = packed("tournament-seed5-steered-throughout.raw");
    run(state, bytes, 0);
}
BENCHMARK(FiveMinuteRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Threads(1)->Threads(4);

// Three minutes, revived once and lost: confirmed at its score.
void ConfirmedThreeMinuteRun(benchmark::State& state)
{
    static const std::string bytes = packed("tournament-seed2-revived.raw");
    run(state, bytes, 686111);
}
BENCHMARK(ConfirmedThreeMinuteRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// An hour with no input at all.
void IdleHour(benchmark::State& state)
{
    static const std::string bytes = [] {
        std::ifstream in(std::string(JETFALL_RECORDS_DIR) + "/tournament-seed2-revived.raw", std::ios::binary);
        std::ostringstream raw;
        raw << in.rdbuf();
        std::string error;
        auto record = *tournament::decodeRecord(raw.str(), &error);
        record.frames = tournament::kMaxRecordFrames;
        record.events.clear();
        return tournament::packRecord(record);
    }();
    run(state, bytes, 0);
}
BENCHMARK(IdleHour)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

}  // namespace
