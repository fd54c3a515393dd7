// The galaxy menu with its backdrop busy: 10,000 frames simulated headless while the map
// scrolls back and forth between two galaxies under the comets, twinkling stars and UFOs;
// and the same menu drawn frame after frame in a real window with the OpenGL renderer,
// uncapped (run under a display, e.g. xvfb-run -s "-screen 0 1080x1920x24"; skipped
// without one).
#include "played_game.hpp"

#include "app/fonts.hpp"
#include "platform/sdl/backend.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct Menu : playedbench::PlayedGame {
    int frame = 0;

    // 20 stars: the way to galaxy 2 and back is open.
    Menu()
        : PlayedGame("menu",
                     {{"obuchenie", "1"},
                      {"dostup1", "1"},
                      {"stepen1", "5"},
                      {"stepen2", "5"},
                      {"stepen3", "5"},
                      {"stepen4", "5"},
                      {"lokacia", "1"}},
                     "jetfall-bench-menu-saves", 7)
    {
    }

    // One frame; every 200 frames a tap on the arrow that leads to the other galaxy.
    void step()
    {
        rt::Runtime& r = host->runtime();
        const int phase = frame % 200;
        const bool forward = (frame / 200) % 2 == 0;
        rt::PointerInput p;
        p.x = forward ? 550 : 50;
        p.y = 680;
        p.down = phase == 10;
        r.step(p);
        ++frame;
        mostLive = std::max(mostLive, r.room().liveCount());
    }
};

void MenuSimulated(benchmark::State& state)
{
    playedbench::simulated<Menu>(state);
}
BENCHMARK(MenuSimulated)->Unit(benchmark::kMillisecond)->Iterations(3);

// The menu stepped and painted in a window, as the window loop does, without vsync.
void MenuWindow(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    std::string error;
    rt::sdl::WindowConfig config;
    config.width = static_cast<int>(state.range(0));
    config.height = static_cast<int>(state.range(1));
    auto window = rt::sdl::Window::open(config, &error);
    auto fonts = rt::sdl::TtfFonts::open(app::fontSpecs(), &error);
    if (!window || !fonts) {
        state.SkipWithError(("window: " + error).c_str());
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window->renderer(), &info);
    state.SetLabel(info.name);
    Menu menu;
    rt::sdl::Painter painter(window->renderer(), *menu.looks, menu.options.assets / "looks", *fonts,
                             window->pixelScale());
    while (painter.prepareSome(64)) SDL_Delay(1);
    for (int f = 0; f < 300; ++f) menu.step();
    for (auto _ : state) {
        SDL_PumpEvents();
        menu.step();
        const rt::Runtime& r = menu.host->runtime();
        painter.paint(r.draws(), r.drawnViewX(), r.drawnViewY());
        SDL_RenderPresent(window->renderer());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pixel_scale"] = window->pixelScale();
}
BENCHMARK(MenuWindow)
    ->Args({450, 900})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
