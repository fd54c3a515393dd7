// Overdraw: the pixels a frame draws for each pixel it shows, on the splash, the menu and
// level 16 (its busy flight, 3,000 frames in), played headless and painted by the
// software renderer that screenshots use. Each is measured twice: drawn call by call
// (every outlined text as its five draws, everything under a full-view cover), as the
// painter used to, and as it paints now; with the time a paint takes each way.
//   build/release/bench/bench_overdraw_bench
#include "played_game.hpp"

#include "app/fonts.hpp"
#include "flight/astronavt.hpp"
#include "platform/sdl/backend.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Screen : playedbench::PlayedGame {
    Screen(std::string start, std::vector<std::pair<std::string, std::string>> sets, int frames)
        : PlayedGame(std::move(start), std::move(sets), "jetfall-bench-overdraw", 16)
    {
        for (int f = 0; f < frames; ++f) {
            // In a level, the astronaut is held alive in place under its shield.
            if (auto* a = host->runtime().room().first<flight::astronavt>()) {
                a->hp = 5;
                a->sshit = 1;
                a->skor = 0;
                a->y = 700;
            }
            host->runtime().step({});
        }
    }
};

// PLAIN: drawn call by call. The output is the default window's 450 x 900.
void paintScreen(benchmark::State& state, Screen& screen, bool plain)
{
    std::string error;
    rt::sdl::initHeadless(&error);
    auto fonts = rt::sdl::TtfFonts::open(app::fontSpecs(), &error);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 450, 900, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        rt::sdl::Painter painter(renderer, *screen.looks, screen.options.assets / "looks", *fonts, 0.75);
        painter.setPlain(plain);
        while (painter.prepareSome(64)) SDL_Delay(1);
        const rt::Runtime& r = screen.host->runtime();
        for (auto _ : state) {
            painter.paint(r.draws(), r.drawnViewX(), r.drawnViewY());
            SDL_RenderPresent(renderer);
        }
        const rt::sdl::PainterStats s = painter.stats();
        state.counters["overdraw"] = static_cast<double>(s.pixelsDrawn) / static_cast<double>(s.viewPixels);
        state.counters["quads"] = static_cast<double>(s.quadsDrawn);
        state.counters["draw_calls"] = static_cast<double>(r.draws().size());
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

Screen& splash()
{
    static Screen s("", {}, 1);
    return s;
}
Screen& menu()
{
    static Screen s("", {}, 200);
    return s;
}
Screen& level16()
{
    static Screen s("room0", {{"lvl", "16"}, {"obuchenie", "1"}}, 3000);
    return s;
}

void Splash(benchmark::State& state)
{
    paintScreen(state, splash(), state.range(0) == 1);
}
void Menu(benchmark::State& state)
{
    paintScreen(state, menu(), state.range(0) == 1);
}
void Level16(benchmark::State& state)
{
    paintScreen(state, level16(), state.range(0) == 1);
}
// Argument 1: call by call, as before; 0: as the painter paints now.
BENCHMARK(Splash)->ArgName("plain")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Menu)->ArgName("plain")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Level16)->ArgName("plain")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
