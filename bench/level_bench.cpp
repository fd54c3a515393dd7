// A whole campaign level at its busiest: level 16 played headless for 10,000 frames
// with the astronaut held alive in place under its shield while the spawner drops
// hazards at the level's rhythm, and the same frames drawn by the software renderer.
#include "played_game.hpp"

#include "app/fonts.hpp"
#include "flight/astronavt.hpp"
#include "platform/sdl/backend.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

struct Level16 : playedbench::PlayedGame {
    Level16() : PlayedGame("room0", {{"lvl", "16"}, {"obuchenie", "1"}}, "jetfall-bench-saves", 16) {}

    // One frame with the astronaut kept where it is, alive and shielded.
    void step()
    {
        rt::Runtime& r = host->runtime();
        if (auto* a = r.room().first<flight::astronavt>()) {
            a->hp = 5;
            a->sshit = 1;
            a->skor = 0;
            a->y = 700;
        }
        r.step({});
        mostLive = std::max(mostLive, r.room().liveCount());
    }
};

void Level16Simulated(benchmark::State& state)
{
    playedbench::simulated<Level16>(state);
}
BENCHMARK(Level16Simulated)->Unit(benchmark::kMillisecond)->Iterations(3);

// A busy frame of level 16 (3,000 frames in) painted again and again by the software
// renderer that screenshots use.
void Level16SoftwareFrame(benchmark::State& state)
{
    std::string error;
    rt::sdl::initHeadless(&error);
    Level16 level;
    for (int f = 0; f < 3000; ++f) level.step();
    auto fonts = rt::sdl::TtfFonts::open(app::fontSpecs(), &error);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1200, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        rt::sdl::Painter painter(renderer, *level.looks, level.options.assets / "looks", *fonts, 1.0);
        while (painter.prepareSome(64)) SDL_Delay(1);
        const rt::Runtime& r = level.host->runtime();
        for (auto _ : state) {
            painter.paint(r.draws(), r.drawnViewX(), r.drawnViewY());
            SDL_RenderPresent(renderer);
        }
        state.counters["draw_calls"] = static_cast<double>(r.draws().size());
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(Level16SoftwareFrame)->Unit(benchmark::kMillisecond);

}  // namespace
