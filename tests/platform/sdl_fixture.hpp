// A small scene for the SDL side's tests: a folder of plain SVG looks, the game's fonts,
// and a painter on a software renderer whose pixels the test can read.
#pragma once
#include "core/fonts.hpp"
#include "platform/sdl/backend.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace sdltest {

struct Rgb {
    int r, g, b;
};

inline std::vector<rt::sdl::FontSpec> fontSpecs()
{
    std::vector<rt::sdl::FontSpec> specs;
    for (const core::FontFace& f : core::gameFonts()) specs.push_back({f.name, f.file, f.size});
    return specs;
}

// A fresh folder under the system's temporary one, removed at the end.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("jetfall-sdl-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string svg(int w, int h, const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">" + body +
           "</svg>";
}

inline rt::Look look(std::string name, double w, double h, double ox, double oy, int frames = 1)
{
    rt::Look l;
    l.name = std::move(name);
    l.width = w;
    l.height = h;
    l.origin = {ox, oy};
    l.frames = frames;
    return l;
}

// Looks with colours a test can tell apart:
//   block   40 x 20, origin at its left middle; left half red, right half blue
//   tile    100 x 100 background: red, green / blue, yellow quadrants
//   strip   three 10 x 10 frames: red, green, blue
//   white   20 x 20 white, centred
//   missing in the table, without a picture
//   bigstrip, bigstrip_nobox, bigstrip_offset   three 300 x 300 frames: red, green, blue
//   bigstrip_groups   the same with each frame in its own group, except that frame 1 is
//                     green in its lower half only and frame 0's group also paints frame
//                     1's upper half yellow
class Scene {
public:
    explicit Scene(int width = 600, int height = 1200)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        if (!rt::sdl::initHeadless(&error)) ADD_FAILURE() << error;
        const auto& d = dir.path();
        writeFile(d / "block.svg", svg(40, 20,
                                       "<rect width='20' height='20' fill='#ff0000'/>"
                                       "<rect x='20' width='20' height='20' fill='#0000ff'/>"));
        writeFile(d / "tile.svg", svg(100, 100,
                                      "<rect width='50' height='50' fill='#ff0000'/>"
                                      "<rect x='50' width='50' height='50' fill='#00ff00'/>"
                                      "<rect y='50' width='50' height='50' fill='#0000ff'/>"
                                      "<rect x='50' y='50' width='50' height='50' fill='#ffff00'/>"));
        writeFile(d / "strip.svg", svg(30, 10,
                                       "<rect width='10' height='10' fill='#ff0000'/>"
                                       "<rect x='10' width='10' height='10' fill='#00ff00'/>"
                                       "<rect x='20' width='10' height='10' fill='#0000ff'/>"));
        writeFile(d / "white.svg", svg(20, 20, "<rect width='20' height='20' fill='#ffffff'/>"));
        // Frames large enough to be rasterized one by one, with the view box written in
        // each of the ways an SVG may put it.
        writeFile(d / "bigstrip.svg", svg(900, 300,
                                          "<rect width='300' height='300' fill='#ff0000'/>"
                                          "<rect x='300' width='300' height='300' fill='#00ff00'/>"
                                          "<rect x='600' width='300' height='300' fill='#0000ff'/>"));
        writeFile(
            d / "bigstrip_nobox.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='900px' height='300px'>"
            "<rect width='300' height='300' fill='#ff0000'/><rect x='300' width='300' height='300' fill='#00ff00'/>"
            "<rect x='600' width='300' height='300' fill='#0000ff'/></svg>");
        writeFile(d / "bigstrip_offset.svg",
                  "<?xml version='1.0'?>\n<svg viewBox='100,50,900,300' xmlns='http://www.w3.org/2000/svg'>"
                  "<rect x='100' y='50' width='300' height='300' fill='#ff0000'/>"
                  "<rect x='400' y='50' width='300' height='300' fill='#00ff00'/>"
                  "<rect x='700' y='50' width='300' height='300' fill='#0000ff'/></svg>");
        writeFile(d / "bigstrip_groups.svg",
                  svg(900, 300,
                      "<g data-frame='0'><g><rect width='300' height='300' fill='#ff0000'/></g>"
                      "<rect x='300' width='300' height='150' fill='#ffff00'/></g>"
                      "<g data-frame=\"1\"><rect x='300' y='150' width='300' height='150' fill='#00ff00'/></g>"
                      "<g data-frame='2'><g><g><rect x='600' width='300' height='300' fill='#0000ff'/></g></g></g>"));
        looks.add(look("block", 40, 20, 0, 10));
        looks.add(look("tile", 100, 100, 0, 0));
        looks.add(look("strip", 10, 10, 5, 5, 3));
        looks.add(look("white", 20, 20, 10, 10));
        looks.add(look("missing", 30, 30, 15, 15));
        for (const char* name : {"bigstrip", "bigstrip_nobox", "bigstrip_offset", "bigstrip_groups"})
            looks.add(look(name, 300, 300, 150, 150, 3));
        fonts = rt::sdl::TtfFonts::open(fontSpecs(), &error);
        if (!fonts) ADD_FAILURE() << error;
        resize(width, height);
    }
    ~Scene()
    {
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    // A new output of this size, with a painter rasterizing for it.
    void resize(int width, int height)
    {
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        const double scale = std::min(width / 600.0, height / 1200.0);
        painter = std::make_unique<rt::sdl::Painter>(renderer, looks, dir.path(), *fonts, scale);
    }

    void paint(const std::vector<rt::DrawCall>& calls, double viewX = 300, double viewY = 600)
    {
        painter->paint(calls, viewX, viewY);
        SDL_RenderFlush(renderer);
    }

    Rgb at(int x, int y) const
    {
        const auto* row =
            static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }

    TempDir dir;
    rt::LookTable looks;
    std::unique_ptr<rt::sdl::TtfFonts> fonts;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<rt::sdl::Painter> painter;
};

inline bool near(Rgb a, Rgb b, int tolerance = 40)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kBlackPx{0, 0, 0}, kRedPx{255, 0, 0}, kGreenPx{0, 255, 0}, kBluePx{0, 0, 255}, kYellowPx{255, 255, 0},
    kWhitePx{255, 255, 255};

}  // namespace sdltest
