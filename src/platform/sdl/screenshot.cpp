/*
 * Paints draw calls without a window, into a 600 by 1200 surface in memory, and writes that as a
 * PNG. The constructor sets up the surface, a software renderer on it and a painter; if a step
 * fails, the painter stays null and each save reports the stored error.
 */
#include "platform/sdl/backend.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace rt::sdl {

struct Screenshotter::Impl {
    ~Impl()
    {
        // The painter uses the renderer and the renderer draws into the surface, so they go in
        // that order. Left to itself, the painter would be destroyed after this body, with its
        // renderer already gone.
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    std::string error;
};

Screenshotter::Screenshotter(const LookTable& looks, std::filesystem::path looksDir, TtfFonts& fonts)
    : impl_(std::make_unique<Impl>())
{
    if (!initHeadless(&impl_->error)) return;
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 1200, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    // Also true when the surface could not be made, so one test covers both failures.
    if (!impl_->renderer) {
        impl_->error = std::string("screenshot renderer: ") + SDL_GetError();
        return;
    }
    impl_->painter = std::make_unique<Painter>(impl_->renderer, looks, std::move(looksDir), fonts, 1.0);
}

Screenshotter::~Screenshotter() = default;

bool Screenshotter::save(const std::vector<DrawCall>& calls, double viewX, double viewY,
                         const std::filesystem::path& png, std::string* error)
{
    if (!impl_->painter) {
        if (error) *error = impl_->error;
        return false;
    }
    impl_->painter->paint(calls, viewX, viewY);
    // SDL may batch draw commands; the surface is read directly below, so they must have been
    // carried out first.
    SDL_RenderFlush(impl_->renderer);
    if (IMG_SavePNG(impl_->surface, png.string().c_str()) != 0) {
        if (error) *error = png.string() + ": " + IMG_GetError();
        return false;
    }
    return true;
}

bool saveScreenshot(const std::vector<DrawCall>& calls, double viewX, double viewY, const LookTable& looks,
                    const std::filesystem::path& looksDir, TtfFonts& fonts, const std::filesystem::path& png,
                    std::string* error)
{
    Screenshotter shots(looks, looksDir, fonts);
    return shots.save(calls, viewX, viewY, png, error);
}

}  // namespace rt::sdl
