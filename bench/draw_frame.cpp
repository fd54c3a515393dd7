// How long a typical frame takes to paint: through SDL's software renderer (the
// screenshots), through the accelerated renderer of a real window (run under a display,
// e.g. xvfb-run -s "-screen 0 1080x1920x24"; skipped without one), and what one outlined
// text costs the painter.
#include "draw_scene.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Assets {
    Assets()
    {
        rt::sdl::initHeadless(&error);
        if (auto t = rt::LookTable::load(drawbench::assets() / "looks.toml", &error)) looks = std::move(*t);
        fonts = rt::sdl::TtfFonts::open(drawbench::fontSpecs(), &error);
    }
    std::string error;
    rt::LookTable looks;
    std::unique_ptr<rt::sdl::TtfFonts> fonts;
};

Assets& assets()
{
    static Assets a;
    return a;
}

// Google Benchmark enters a benchmark several times; the pictures are made once.
struct KeptSoftware {
    KeptSoftware()
        : surface(SDL_CreateRGBSurfaceWithFormat(0, 600, 1200, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)),
          painter(renderer, assets().looks, drawbench::assets() / "looks", *assets().fonts, 1.0)
    {
        while (painter.prepareSome(64)) SDL_Delay(1);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    rt::sdl::Painter painter;
};

KeptSoftware& software()
{
    static KeptSoftware kept;
    return kept;
}

void readyAll(rt::sdl::Painter& painter)
{
    while (painter.prepareSome(64)) SDL_Delay(1);
}

// A software renderer on a surface of the view's size, as the screenshots use.
struct Software {
    Software()
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1200, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Software()
    {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

// A window with the accelerated renderer, or nothing when there is no display.
std::unique_ptr<rt::sdl::Window> openWindow(int w, int h, std::string* why)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        *why = "no display (run under xvfb-run)";
        return nullptr;
    }
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) {
        *why = std::string("video driver ") + driver;
        return nullptr;
    }
    rt::sdl::WindowConfig config;
    config.width = w;
    config.height = h;
    return rt::sdl::Window::open(config, why);
}

void BM_FrameSoftwareRenderer(benchmark::State& state)
{
    Assets& a = assets();
    if (!a.fonts) {
        state.SkipWithError(a.error.c_str());
        return;
    }
    KeptSoftware& sw = software();
    const auto frame = drawbench::typicalFrame(a.looks);
    sw.painter.paint(frame, 300, 600);
    for (auto _ : state) {
        sw.painter.paint(frame, 300, 600);
        SDL_RenderFlush(sw.renderer);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["calls"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_FrameSoftwareRenderer)->Unit(benchmark::kMillisecond);

void BM_FrameWindow(benchmark::State& state)
{
    Assets& a = assets();
    std::string why;
    auto window = openWindow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), &why);
    if (!window || !a.fonts) {
        state.SkipWithError(("window: " + why).c_str());
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window->renderer(), &info);
    state.SetLabel(info.name);
    rt::sdl::Painter painter(window->renderer(), a.looks, drawbench::assets() / "looks", *a.fonts,
                             window->pixelScale());
    const auto frame = drawbench::typicalFrame(a.looks);
    readyAll(painter);
    painter.paint(frame, 300, 600);
    SDL_RenderPresent(window->renderer());
    for (auto _ : state) {
        SDL_PumpEvents();
        painter.paint(frame, 300, 600);
        SDL_RenderPresent(window->renderer());
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pixelScale"] = window->pixelScale();
}
BENCHMARK(BM_FrameWindow)->Args({450, 900})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

// One outlined text (five draws of one string): the painter's own work, its layout,
// cache look-ups and queued copies, without the renderer's pixel work (the queue is
// flushed outside the timing). arg 0: a counter, 1: a HUD line, 2: a wrapped tutorial
// text, 3: no text (the empty frame to subtract); arg 1: 0 software renderer, 1 window.
void BM_OutlinedText(benchmark::State& state)
{
    Assets& a = assets();
    const char* texts[] = {"12", "до корабля: 123.45",
                           "Нажимай на экран, и космонавт полетит в противоположную сторону от места нажатия.", ""};
    const char* fonts[] = {"font3", "font01", "font41", "font01"};
    std::unique_ptr<Software> sw;
    std::unique_ptr<rt::sdl::Window> window;
    SDL_Renderer* renderer = nullptr;
    double scale = 1;
    if (state.range(1) == 0) {
        sw = std::make_unique<Software>();
        renderer = sw->renderer;
    } else {
        std::string why;
        window = openWindow(450, 900, &why);
        if (!window) {
            state.SkipWithError(("window: " + why).c_str());
            return;
        }
        renderer = window->renderer();
        scale = window->pixelScale();
    }
    if (!a.fonts) {
        state.SkipWithError(a.error.c_str());
        return;
    }
    rt::sdl::Painter painter(renderer, a.looks, drawbench::assets() / "looks", *a.fonts, scale);
    constexpr int kTexts = 20;
    const auto which = static_cast<std::size_t>(state.range(0));
    std::vector<rt::DrawCall> frame;
    for (int i = 0; i < kTexts && which < 3; ++i) {
        drawbench::outlined(frame, drawbench::text(texts[which], fonts[which], 40, 40 + i * 55, 470));
    }
    painter.paint(frame, 300, 600);
    SDL_RenderFlush(renderer);
    for (auto _ : state) {
        painter.paint(frame, 300, 600);
        state.PauseTiming();
        SDL_RenderFlush(renderer);
        state.ResumeTiming();
    }
    if (which < 3) state.SetItemsProcessed(state.iterations() * kTexts);
    state.SetLabel(std::string(state.range(1) ? "window, " : "software, ") +
                   (which < 3 ? std::to_string(kTexts) + " x " + texts[which] : "empty frame"));
}
BENCHMARK(BM_OutlinedText)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
