// The yardstick for the game's window: a bare SDL2 program that opens the same window
// with the same renderer and draws the same kind of frame (a full-view background from a
// texture as large as the view, and 150 sprites from one texture, a third of them
// turned), with nothing else. It prints
// what the game's own --uncapped report prints, so the two can be run side by side:
//   bare_window [--seconds S] [--uncapped]
// "first-frame-ms" counts from the process's start to the first frame presented.
#include "platform/sdl/process_clock.hpp"

#include <SDL.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 5;
    bool uncapped = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--uncapped")) uncapped = true;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 900,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (uncapped ? 0 : SDL_RENDERER_PRESENTVSYNC));
    if (!window || !renderer) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    // One texture of sprites in a grid of colours, as an atlas page would hold them.
    constexpr int kSide = 512;
    std::vector<Uint32> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int cell = (x / 64) + (y / 64) * 8;
            const bool inside = std::hypot(x % 64 - 32, y % 64 - 32) < 28;
            pixels[y * kSide + x] = inside ? 0xFF000000u | static_cast<Uint32>(cell * 2654435761u >> 8) : 0;
        }
    SDL_Texture* sprites =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    SDL_UpdateTexture(sprites, nullptr, pixels.data(), kSide * 4);
    SDL_SetTextureBlendMode(sprites, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sprites, SDL_ScaleModeLinear);

    // The background a screen shows is a full-view picture made at the window's density,
    // read pixel for pixel as the game's is: a texture as large as the view.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const double s0 = std::min(ow / 600.0, oh / 1200.0);
    const int bw = std::max(1, static_cast<int>(std::lround(600 * s0))), bh = std::max(1, static_cast<int>(std::lround(1200 * s0)));
    SDL_Texture* background = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, bw, bh);
    {
        std::vector<Uint32> sky(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh));
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const Uint32 star = (x * 7919u + y * 104729u) % 97u == 0 ? 0xC0C0C0u : 0;
                sky[static_cast<std::size_t>(y) * bw + x] =
                    0xFF000000u | star | static_cast<Uint32>(11 + 40 * y / bh) << 16 | static_cast<Uint32>(16 + 30 * x / bw) << 8 | 48u;
            }
        SDL_UpdateTexture(background, nullptr, sky.data(), bw * 4);
    }
    SDL_SetTextureScaleMode(background, SDL_ScaleModeLinear);

    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    std::vector<double> frameMs;
    Uint64 last = start;
    bool first = true;
    double firstFrame = 0;
    for (long frame = 0;; ++frame) {
        SDL_Event e;
        bool quit = false;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        if (quit || static_cast<double>(SDL_GetPerformanceCounter() - start) / freq > seconds) break;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        SDL_SetRenderDrawColor(renderer, 11, 16, 48, 255);
        SDL_RenderClear(renderer);
        const double s = std::min(ow / 600.0, oh / 1200.0);
        const SDL_FRect full{0, 0, static_cast<float>(600 * s), static_cast<float>(1200 * s)};
        SDL_RenderCopyF(renderer, background, nullptr, &full);
        for (int i = 0; i < 150; ++i) {
            const SDL_Rect src{(i % 8) * 64, (i / 8 % 8) * 64, 64, 64};
            const double x = std::fmod(i * 97.0 + frame * 1.5, 600), y = std::fmod(i * 211.0 + frame * 2.5, 1200);
            const SDL_FRect dst{static_cast<float>(x * s), static_cast<float>(y * s), static_cast<float>(48 * s),
                                static_cast<float>(48 * s)};
            if (i % 3 == 0)
                SDL_RenderCopyExF(renderer, sprites, &src, &dst, frame + i, nullptr, SDL_FLIP_NONE);
            else
                SDL_RenderCopyF(renderer, sprites, &src, &dst);
        }
        SDL_RenderPresent(renderer);
        const Uint64 now = SDL_GetPerformanceCounter();
        if (first) {
            firstFrame = rt::sdl::millisecondsSinceProcessStart();
            first = false;
        } else {
            frameMs.push_back(static_cast<double>(now - last) * 1000 / freq);
        }
        last = now;
    }
    std::sort(frameMs.begin(), frameMs.end());
    const auto at = [&](double q) {
        return frameMs.empty() ? 0 : frameMs[static_cast<std::size_t>(q * (frameMs.size() - 1))];
    };
    double sum = 0;
    for (double v : frameMs) sum += v;
    std::printf("first-frame-ms %.1f frames %zu fps %.1f frame-ms-median %.3f frame-ms-p99 %.3f peak-rss-kib %ld\n",
                firstFrame, frameMs.size() + 1, frameMs.empty() ? 0 : 1000.0 * frameMs.size() / sum, at(0.5), at(0.99),
                peakKiB());
    SDL_DestroyTexture(background);
    SDL_DestroyTexture(sprites);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
