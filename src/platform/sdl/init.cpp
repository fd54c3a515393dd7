#include "platform/sdl/backend.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace rt::sdl {

bool initHeadless(std::string* error)
{
    // No subsystem is needed for surfaces, the software renderer, fonts or PNGs; events
    // and timers work on every driver, the dummy one included.
    if (SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_TIMER) != (SDL_INIT_EVENTS | SDL_INIT_TIMER) &&
        SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (error) *error = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        if (error) *error = std::string("SDL_image: ") + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace rt::sdl
