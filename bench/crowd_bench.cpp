// Contacts in a crowd: level 16 with a fixed number of hazards parked in a column as
// wide as the view and as tall as their number asks for at one density, so that most
// share the same x ranges; the astronaut among them under its shield. The spawner is
// gone so the count holds. Spread is level 16's own at its busiest (50 hazards over the
// 1,900 pixels from the spawn line to the view's bottom); Dense packs ten times as many
// into the same height, where most hazards touch others.
#include "app/game_host.hpp"
#include "flight/astronavt.hpp"
#include "flight/controller2.hpp"
#include "flight/vragi.hpp"
#include "platform/audio/audio.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void Crowd(benchmark::State& state, int perColumn)
{
    const int hazards = static_cast<int>(state.range(0));
    app::Options options;
    options.assets = JETFALL_ASSETS_DIR;
    options.start = "room0";
    options.sets = {{"lvl", "16"}, {"obuchenie", "1"}};
    std::string error;
    auto looks = rt::LookTable::load(options.assets / "looks.toml", &error);
    rt::RecordedAudio audio;
    rt::SimulatedVideo video{true, 0};
    rt::IniStore store{std::filesystem::temp_directory_path() / "jetfall-bench-saves"};
    rt::Services services;
    services.looks = &*looks;
    services.audio = &audio;
    services.storage = &store;
    services.video = &video;
    app::GameHost host(options, services, 7);
    host.start(&error);
    rt::Runtime& r = host.runtime();
    if (auto* spawner = r.room().first<flight::controller2>()) spawner->destroy();
    r.step({});
    // Kind numbers of the level-16 pool that fall and spin with no end of life; parked, they keep their
    // place, their spin and their contacts.
    const int numbers[] = {121, 122, 123, 124};
    rt::Random place(3);
    const auto height = static_cast<std::uint64_t>(hazards) * 1900 / static_cast<std::uint64_t>(perColumn);
    for (int i = 0; i < hazards; ++i) {
        rt::Entity* e =
            r.room().createNumber(numbers[i % 4], r.room().viewX - 300 + static_cast<double>(place.below(600)),
                                  r.room().viewY + 600 - static_cast<double>(place.below(height)), -1);
        if (auto* h = dynamic_cast<flight::vragi*>(e)) h->skor = 0;
    }
    auto hold = [&] {
        if (auto* a = r.room().first<flight::astronavt>()) {
            a->hp = 5;
            a->sshit = 1;
            a->skor = 0;
            a->y = 700;
        }
        r.room().each<flight::vragi>([](flight::vragi& h) { h.skor = 0; });
    };
    for (auto _ : state) {
        hold();
        r.step({});
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["live"] = static_cast<double>(r.room().liveCount());
}
BENCHMARK_CAPTURE(Crowd, Spread, 50)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Crowd, Dense, 500)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
