// The browser version's pictures made a step at a time against SDL2_image's loader:
//   jetfall_svg_steps_check LOOKS_DIR NAME:WIDTHxHEIGHT...
// makes each named look's SVG at that box both ways, the stepped one in the smallest
// steps there are (one shape, or a band of rows, a call), and fails unless both have
// the same size and the same bytes. Built for node with the game's libraries; run by
// tests/web/svg_steps_test.js.
#include "platform/web/svg_steps.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LOOKS_DIR NAME:WxH...\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (int a = 2; a < argc; ++a) {
        char name[128] = {};
        int w = 0, h = 0;
        if (std::sscanf(argv[a], "%127[^:]:%dx%d", name, &w, &h) != 3) {
            std::fprintf(stderr, "not NAME:WxH: %s\n", argv[a]);
            return 2;
        }
        std::ifstream in(std::string(argv[1]) + "/" + name + ".svg", std::ios::binary);
        const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
        SDL_Surface* loaded = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        auto stepped = rt::web::SteppedSvg::parse(svg, w, h);
        if (!loaded || !stepped) {
            std::fprintf(stderr, "%s: %s\n", name, !loaded ? "the loader made nothing" : "not parsed");
            ++failed;
            continue;
        }
        const int pitch = stepped->width() * 4;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(stepped->height()),
                                         0xA5);
        int steps = 1;
        const auto past = std::chrono::steady_clock::time_point::min();
        while (!stepped->step(pixels.data(), pitch, past)) ++steps;
        bool same = loaded->w == stepped->width() && loaded->h == stepped->height();
        for (int y = 0; same && y < loaded->h; ++y) {
            same = std::memcmp(static_cast<const std::uint8_t*>(loaded->pixels) + static_cast<std::ptrdiff_t>(y) * loaded->pitch,
                               pixels.data() + static_cast<std::ptrdiff_t>(y) * pitch, static_cast<std::size_t>(pitch)) == 0;
        }
        std::printf("%s %dx%d in %d steps: %s\n", name, stepped->width(), stepped->height(), steps,
                    same ? "the same" : "DIFFERENT");
        failed += !same;
        SDL_FreeSurface(loaded);
    }
    return failed == 0 ? 0 : 1;
}
