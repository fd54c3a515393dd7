// The whole game started headless for the benchmarks that play a screen: the game's own
// looks, recorded audio, a video that always ends rewarded and a save folder of the
// benchmark's own, so the numbers measure the game and never a device.
#pragma once
#include "app/game_host.hpp"
#include "platform/audio/audio.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace playedbench {

struct PlayedGame {
    app::Options options;
    std::optional<rt::LookTable> looks;
    rt::RecordedAudio audio;
    rt::SimulatedVideo video{true, 0};
    rt::IniStore store;
    std::unique_ptr<app::GameHost> host;
    std::size_t mostLive = 0;

    // Starts on START (empty: boots from the splash) with the globals SETS, saving under
    // the temporary folder SAVES.
    PlayedGame(std::string start, std::vector<std::pair<std::string, std::string>> sets, const char* saves,
               std::uint64_t seed)
        : store{std::filesystem::temp_directory_path() / saves}
    {
        options.assets = JETFALL_ASSETS_DIR;
        if (!start.empty()) options.start = std::move(start);  // empty: the boot
        options.sets = std::move(sets);
        std::string error;
        looks = rt::LookTable::load(options.assets / "looks.toml", &error);
        rt::Services services;
        services.looks = &*looks;
        services.audio = &audio;
        services.storage = &store;
        services.video = &video;
        host = std::make_unique<app::GameHost>(options, services, seed);
        host->start(&error);
    }
};

// 10,000 frames of a fresh GAME (a PlayedGame with a step()) per iteration, counting the
// frames per second and the most entities alive at once.
template <class Game>
void simulated(benchmark::State& state)
{
    std::size_t mostLive = 0;
    for (auto _ : state) {
        Game game;
        for (int f = 0; f < 10000; ++f) game.step();
        mostLive = std::max(mostLive, game.mostLive);
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["most_live_entities"] = static_cast<double>(mostLive);
}

}  // namespace playedbench
