// The fonts behind TtfFonts: each named font open at its view size for measuring and,
// on demand, at the pixel sizes the painters render it at. The browser version opens
// even the measuring one when the face is first asked of: the splash draws no text, and
// parsing the faces would hold its first frame.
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
        mutable TTF_Font* measure = nullptr;  // at the view size (see measuring())
        mutable double lineHeight = 0;
        mutable bool opened = false;  // whether measure was opened (or tried)
        std::map<int, TTF_Font*> rendering;  // by pixel size
        mutable StringMap<double> widths;
    };

    ~Impl();
    // A font name's face; an unknown name gets the first face.
    int faceOf(std::string_view name) const;
    double width(int face, std::string_view text) const;
    // The face opened at its view size, opened now if it was not yet; null if it will not open.
    TTF_Font* measuring(int face) const;
    double lineHeight(int face) const;
    // The face opened at a pixel size for rendering; null if it will not open.
    TTF_Font* at(int face, int pixelSize);

    std::vector<Face> faces;
    StringMap<int> byName;
    std::vector<std::string> warnings;
};

}  // namespace rt::sdl
