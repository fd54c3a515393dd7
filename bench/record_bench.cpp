// A tournament run's record: its size for runs of 1, 5 and 20 minutes, raw and packed,
// and what a replay costs per minute of play (the score server plays every uploaded
// record again). The runs are the pilot's, revived once and left with Back.
//   bench_record_bench [--write-records DIR] [benchmark flags]
// --write-records writes the raw records the determinism check plays (tests/records).
#include "app/run_maker.hpp"
#include "tournament/replay.hpp"

#include "bench_looks.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <map>

namespace {

using benchlooks::looks;

std::filesystem::path scratch()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("jetfall-record-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The longest of a few seeds' runs, up to the given minutes.
const app::PilotResult& run(int minutes)
{
    static std::map<int, app::PilotResult> runs;
    auto it = runs.find(minutes);
    if (it != runs.end()) return it->second;
    app::PilotResult best;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        app::PilotRun r;
        r.seed = seed;
        r.maxFrames = static_cast<std::uint32_t>(minutes) * 3600;
        auto res = app::playPilotRun(r, looks(), scratch());
        if (res && res->frames > best.frames) best = std::move(*res);
        if (best.frames == r.maxFrames) break;
    }
    return runs.emplace(minutes, std::move(best)).first->second;
}

void RecordSize(benchmark::State& state)
{
    const app::PilotResult& r = run(static_cast<int>(state.range(0)));
    std::size_t packed = 0;
    for (auto _ : state) {
        packed = tournament::packRecord(r.record).size();
        benchmark::DoNotOptimize(packed);
    }
    state.counters["played_s"] = r.frames / 60.0;
    state.counters["events"] = static_cast<double>(r.record.events.size());
    state.counters["raw_bytes"] = static_cast<double>(tournament::encodeRecord(r.record).size());
    state.counters["packed_bytes"] = static_cast<double>(packed);
}
BENCHMARK(RecordSize)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// CPU time of one replay; per_minute is that per minute of play.
void Replay(benchmark::State& state)
{
    const app::PilotResult& r = run(static_cast<int>(state.range(0)));
    std::string error;
    for (auto _ : state) {
        auto end = tournament::replayRun(r.record, looks(), scratch(), &error);
        if (!end || end->score != r.score) state.SkipWithError("the replay parted from the run");
        benchmark::DoNotOptimize(end);
    }
    state.counters["played_s"] = r.frames / 60.0;
    state.counters["replays_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["minutes"] = r.frames / 3600.0;
}
BENCHMARK(Replay)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int writeRecords(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    struct Wanted {
        const char* name;
        std::uint64_t seed;
        std::uint32_t frames;
        bool revive;
        std::uint32_t steerFrames;
    };
    const Wanted wanted[] = {{"tournament-seed1-revived", 1, 3 * 3600, true, 1500},
                             {"tournament-seed2-revived", 2, 3 * 3600, true, 1500},
                             {"tournament-seed3-careless-no-revive", 3, 2 * 3600, false, 1200},
                             {"tournament-seed4-back-at-40s", 4, 40 * 60, true, 0},
                             {"tournament-seed5-steered-throughout", 5, 5 * 3600, true, 0}};
    for (const Wanted& w : wanted) {
        app::PilotRun r;
        r.seed = w.seed;
        r.maxFrames = w.frames;
        r.revive = w.revive;
        r.steerFrames = w.steerFrames;
        auto res = app::playPilotRun(r, looks(), scratch());
        if (!res) {
            std::cerr << "no run for " << w.name << "\n";
            return 1;
        }
        const std::string raw = tournament::encodeRecord(res->record);
        std::ofstream(dir / (std::string(w.name) + ".raw"), std::ios::binary).write(raw.data(), static_cast<std::streamsize>(raw.size()));
        std::cout << w.name << ": " << res->frames << " frames, " << res->record.events.size() << " inputs, "
                  << res->revives << " revive(s), score " << res->score << ", " << raw.size() << " bytes raw\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--write-records") == 0) return writeRecords(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch());
    return 0;
}
