/*
 * Asks SDL for the game's folders and copies each answer into a path before SDL_free releases the
 * string, which SDL leaves to its caller to free.
 */
#include "platform/sdl/paths.hpp"

#include <SDL.h>

namespace rt::sdl {

std::filesystem::path preferenceFolder(const char* organisation, const char* application)
{
    char* path = SDL_GetPrefPath(organisation, application);
    if (!path) return std::filesystem::current_path();
    std::filesystem::path result(path);
    SDL_free(path);
    return result;
}

std::filesystem::path basePath()
{
    char* path = SDL_GetBasePath();
    if (!path) return {};
    std::filesystem::path result(path);
    SDL_free(path);
    return result;
}

}  // namespace rt::sdl
