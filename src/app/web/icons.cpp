// The home-screen icons of the browser version, rendered at build time from the game's
// own icon (assets/looks/ikonka.svg) through SDL2_image, as the desktop icons are:
//   jetfall_icons ICON.svg OUT_DIR
// writes icon-192.png and icon-512.png (the icon as drawn), icon-maskable-512.png (the
// icon shrunk into the circle a launcher's mask always keeps, on the icon's own night
// colour to the edges) and apple-touch-icon.png (180 px, opaque, as iOS wants it).
// Built for node with the same libraries as the game (tools/web runs it).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

namespace {

// The deepest colour of the icon's backdrop: what a mask or a corner shows around it.
constexpr Uint8 kNightR = 0x0b, kNightG = 0x10, kNightB = 0x30;

SDL_Surface* render(const std::string& svg, int side)
{
    SDL_RWops* in = SDL_RWFromFile(svg.c_str(), "rb");
    SDL_Surface* loaded = in ? IMG_LoadSizedSVG_RW(in, side, side) : nullptr;
    if (in) SDL_RWclose(in);
    if (!loaded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    return argb;
}

// The icon at inner x inner pixels in the middle of a side x side square of night colour.
SDL_Surface* onNight(const std::string& svg, int side, int inner)
{
    SDL_Surface* icon = render(svg, inner);
    if (!icon) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        SDL_FreeSurface(icon);
        return nullptr;
    }
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, kNightR, kNightG, kNightB, 255));
    SDL_SetSurfaceBlendMode(icon, SDL_BLENDMODE_BLEND);
    SDL_Rect at{(side - inner) / 2, (side - inner) / 2, inner, inner};
    SDL_BlitSurface(icon, nullptr, out, &at);
    SDL_FreeSurface(icon);
    return out;
}

bool save(SDL_Surface* s, const std::string& file)
{
    if (!s) {
        std::fprintf(stderr, "jetfall_icons: %s: %s\n", file.c_str(), SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "jetfall_icons: %s: %s\n", file.c_str(), SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.svg OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string svg = argv[1], dir = std::string(argv[2]) + "/";
    bool ok = save(render(svg, 192), dir + "icon-192.png");
    ok = save(render(svg, 512), dir + "icon-512.png") && ok;
    // The mask keeps at least a circle of 80% of the side: the icon's square fits in it.
    ok = save(onNight(svg, 512, 360), dir + "icon-maskable-512.png") && ok;
    ok = save(onNight(svg, 180, 180), dir + "apple-touch-icon.png") && ok;
    return ok ? 0 : 1;
}
