// The pilot and the soak: whole level-16 flights by the pilot on one core, each with
// its own runtime and seed, and the soak's frames through the whole game with every
// check it makes after each frame.
#include "app/autopilot.hpp"
#include "app/soak.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

namespace {

// The process id in the name keeps two benchmark processes running at once out of each other's
// saves. Calling again with the same name gives the same directory with its contents kept, so each
// caller removes it when done.
std::filesystem::path scratch(const char* name)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("jetfall-bench-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The argument turns bonuses off (0) or on (1). The flight settings are local, so the seeds start
// over whenever Google Benchmark enters the function again, and all flights of one entry share one
// save directory.
void PilotLevel16(benchmark::State& state)
{
    std::string error;
    const auto looks = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
    app::LevelFlight flight;
    flight.level = 16;
    flight.bonuses = state.range(0) != 0;
    flight.assets = JETFALL_ASSETS_DIR;
    flight.saveDir = scratch("pilot");
    std::uint64_t frames = 0, won = 0;
    for (auto _ : state) {
        // Raised before the flight, so no two iterations of a run fly the same seed.
        ++flight.seed;
        const app::LevelRun run = app::flyLevel(*looks, flight);
        frames += static_cast<std::uint64_t>(run.frames);
        won += run.won ? 1 : 0;
    }
    state.counters["runs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // A plain share, not a rate: 3 wins in 4 flights give 0.75.
    state.counters["won_share"] = static_cast<double>(won) / static_cast<double>(state.iterations());
    std::filesystem::remove_all(flight.saveDir);
}
BENCHMARK(PilotLevel16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

void SoakFrames(benchmark::State& state)
{
    app::SoakSettings s;
    s.minutes = 1000;
    s.frames = 20000;
    s.assets = JETFALL_ASSETS_DIR;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        ++s.seed;
        s.saveDir = scratch("soak");
        // Counts the frames the soak reports, not the number set above, so the rate holds even if
        // a run ends with another count.
        frames += app::soak(s).frames;
        std::filesystem::remove_all(s.saveDir);
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(SoakFrames)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
