/*
 * Writes a frame's draw calls to a PNG file, setting up the headless SDL backend, the fonts and
 * the screenshotter inside save when first needed.
 */
#include "app/screenshot.hpp"

#include "app/fonts.hpp"
#include "platform/sdl/backend.hpp"

namespace app {

Screenshots::Screenshots(std::filesystem::path assets, const rt::LookTable& looks)
    : assets_(std::move(assets)), looks_(looks)
{
}

// Defaulted here, where backend.hpp completes the forward-declared types that the unique_ptr
// members must delete.
Screenshots::~Screenshots() = default;

bool Screenshots::save(const std::vector<rt::DrawCall>& calls, double viewX, double viewY,
                       const std::filesystem::path& png, std::string* error)
{
    if (!fonts_) {
        if (!rt::sdl::initHeadless(error)) return false;
        fonts_ = rt::sdl::TtfFonts::open(fontSpecs(), error);
        if (!fonts_) return false;
        shooter_ = std::make_unique<rt::sdl::Screenshotter>(looks_, assets_ / "looks", *fonts_);
    }
    return shooter_->save(calls, viewX, viewY, png, error);
}

}  // namespace app
