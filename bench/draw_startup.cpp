// What the player waits for at launch: SDL, the window, the fonts, the manifest and the
// splash picture up to the first presented frame (needs a display, e.g. xvfb-run; skipped
// without one), how many frames pass until every look is in the atlas (the splash lasts
// 150), the rasterizing of every look on its own, and the making of the sounds.
#include "core/sounds.hpp"
#include "draw_scene.hpp"
#include "platform/sdl/atlas.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

bool haveDisplay(benchmark::State& state)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) ||
        (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen"))) {
        state.SkipWithError("no display (run under xvfb-run)");
        return false;
    }
    return true;
}

const std::vector<rt::DrawCall>& splash()
{
    static const std::vector<rt::DrawCall> calls{rt::SpriteCall{"zastavka", 1, 300, 600}};
    return calls;
}

// Everything the window does from nothing to its first frame on screen.
struct Launch {
    bool start(std::string* error)
    {
        window = rt::sdl::Window::open({}, error);
        if (!window) return false;
        fonts = rt::sdl::TtfFonts::open(drawbench::fontSpecs(), error);
        auto table = rt::LookTable::load(drawbench::assets() / "looks.toml", error);
        if (!fonts || !table) return false;
        looks = std::move(*table);
        painter = std::make_unique<rt::sdl::Painter>(window->renderer(), looks, drawbench::assets() / "looks", *fonts,
                                                     window->pixelScale());
        painter->prepare({"zastavka"});
        SDL_PumpEvents();
        painter->paint(splash(), 300, 600);
        SDL_RenderPresent(window->renderer());
        return true;
    }
    ~Launch()
    {
        painter.reset();
        fonts.reset();
        window.reset();
    }
    std::unique_ptr<rt::sdl::Window> window;
    std::unique_ptr<rt::sdl::TtfFonts> fonts;
    rt::LookTable looks;
    std::unique_ptr<rt::sdl::Painter> painter;
};

void BM_LaunchToFirstFrame(benchmark::State& state)
{
    if (!haveDisplay(state)) return;
    for (auto _ : state) {
        SDL_Quit();  // each launch starts SDL from nothing
        const auto t0 = Clock::now();
        std::string error;
        {
            Launch launch;
            if (!launch.start(&error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        }
    }
}
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// The splash frames the window presents until every look is ready, as its loop does it.
void BM_SplashFramesUntilEveryLookIsReady(benchmark::State& state)
{
    if (!haveDisplay(state)) return;
    double frames = 0, total = 0;
    for (auto _ : state) {
        SDL_Quit();
        std::string error;
        Launch launch;
        if (!launch.start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto t0 = Clock::now();
        int n = 0;
        for (; launch.painter->prepareSome(6); ++n) {
            SDL_PumpEvents();
            launch.painter->paint(splash(), 300, 600);
            SDL_RenderPresent(launch.window->renderer());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        frames += n;
        total += launch.painter->stats().looksTotal;
    }
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["looks"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SplashFramesUntilEveryLookIsReady)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// Every look rasterized by the workers and uploaded, at a pixel scale (x100), with no
// frames in between: the atlas's own cost.
void BM_RasterizeEveryLook(benchmark::State& state)
{
    std::string error;
    rt::sdl::initHeadless(&error);
    auto table = rt::LookTable::load(drawbench::assets() / "looks.toml", &error);
    auto fonts = rt::sdl::TtfFonts::open(drawbench::fontSpecs(), &error);
    if (!table || !fonts) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double scale = static_cast<double>(state.range(0)) / 100;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1200, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    for (auto _ : state) {
        rt::sdl::Painter painter(renderer, *table, drawbench::assets() / "looks", *fonts, scale);
        while (painter.prepareSome(1000)) SDL_Delay(1);
        state.counters["looks"] = painter.stats().looksTotal;
        state.counters["textures"] = painter.stats().atlasTextures;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_RasterizeEveryLook)->Arg(75)->Arg(100)->Arg(160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoundEffects(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(core::soundEffects());
}
BENCHMARK(BM_SoundEffects)->Unit(benchmark::kMillisecond);

void BM_MusicLoop(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(core::musicLoop());
}
BENCHMARK(BM_MusicLoop)->Unit(benchmark::kMillisecond);

}  // namespace

// One full-view picture (a level's background, a cover, the game-over panel) made from
// its SVG at the default window's density: what bringing it in on demand costs.
void BM_RasterizeFullViewLook(benchmark::State& state, std::string name, double scale = 0.75)
{
    std::string error;
    auto table = rt::LookTable::load(drawbench::assets() / "looks.toml", &error);
    const rt::Look* look = table ? table->find(name) : nullptr;
    if (!look) {
        state.SkipWithError("no such look");
        return;
    }
    std::ifstream in(drawbench::assets() / "looks" / (name + ".svg"), std::ios::binary);
    const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) benchmark::DoNotOptimize(rt::sdl::rasterizeFrames(*look, svg, 0, 1, scale, 4096));
}
BENCHMARK_CAPTURE(BM_RasterizeFullViewLook, zastavka, std::string("zastavka"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasterizeFullViewLook, zastavka_preview, std::string("zastavka"), 0.25)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasterizeFullViewLook, fon200, std::string("fon200"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasterizeFullViewLook, fon205, std::string("fon205"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasterizeFullViewLook, loading, std::string("loading"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasterizeFullViewLook, gameover_spr, std::string("gameover_spr"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasterizeFullViewLook, alarmL, std::string("alarmL"))->Unit(benchmark::kMillisecond);
