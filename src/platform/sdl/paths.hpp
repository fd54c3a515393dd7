// Where the game may keep its files on this device.
#pragma once
#include <filesystem>

namespace rt::sdl {

// SDL's per-user preference folder for the game (created if missing); the current
// folder when SDL cannot name one.
std::filesystem::path preferenceFolder(const char* organisation, const char* application);

// The folder of the running executable; empty when SDL cannot tell.
std::filesystem::path basePath();

}  // namespace rt::sdl
