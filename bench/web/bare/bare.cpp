// A bare SDL2 page: a window, a renderer, one colour presented at every animation frame.
// The yardstick for the browser version's first frame: the same libraries, the same
// server, nothing of the game.
#include <SDL.h>
#include <emscripten.h>

namespace {
SDL_Renderer* renderer = nullptr;
int frames = 0;

EM_JS(void, bare_started, (), {
    window.jetfallTimes.navigationToFirstFrame = performance.now();
});

void frame()
{
    SDL_SetRenderDrawColor(renderer, 0x1d, 0x14, 0x46, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (++frames == 1) bare_started();
}
}  // namespace

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 390, 844, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!renderer) return 1;
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
