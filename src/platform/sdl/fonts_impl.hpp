// The fonts behind TtfFonts: each named font open at its view size for measuring and,
// on demand, at the pixel sizes the painters render it at.
#pragma once
#include "platform/sdl/backend.hpp"
#include "platform/string_map.hpp"

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt::sdl {

struct TtfFonts::Impl {
    struct Face {
        std::string name;
        std::string file;
        int size = 24;
        TTF_Font* measure = nullptr;  // at the view size
        double lineHeight = 0;
        std::map<int, TTF_Font*> rendering;  // by pixel size
        mutable StringMap<double> widths;
    };

    ~Impl();
    // A font name's face; an unknown name gets the first face.
    int faceOf(std::string_view name) const;
    double width(int face, std::string_view text) const;
    // The face opened at a pixel size for rendering; null if it will not open.
    TTF_Font* at(int face, int pixelSize);

    std::vector<Face> faces;
    StringMap<int> byName;
    std::vector<std::string> warnings;
};

}  // namespace rt::sdl
