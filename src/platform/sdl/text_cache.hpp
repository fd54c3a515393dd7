// Lines of text rendered by SDL2_ttf for one renderer, kept across frames. A line is
// drawn as pieces: its words as line textures keyed by font, pixel size and text, its
// numbers from a strip of digit and sign glyphs made once per font and size, so a
// counter that changes every frame renders nothing new. A piece drawn in a frame or
// the one before it is never dropped, so a text shown frame after frame is rendered
// once; the rest are dropped past a count and a byte budget. An outlined text (its fill
// over copies of it a few pixels left, right, up and down in another colour) is made
// into one picture in both colours, its numbers from a strip of outlined glyphs.
#pragma once
#include "platform/sdl/fonts_impl.hpp"

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt::sdl {

class TextCache {
public:
    // One texture's part, x output pixels from the line's left edge and y from its top
    // (an outlined piece starts up and left of the text by its outline's reach).
    struct Piece {
        SDL_Texture* texture = nullptr;  // white text on transparency, or outlined in colour
        SDL_Rect src{};
        int x = 0, y = 0;
    };
    // The colours of an outlined text and how far, in output pixels, its copies stand off.
    struct Outline {
        SDL_Color fill{}, edge{};
        int reach = 1;
    };
    struct Line {
        std::vector<Piece> pieces;  // empty for a line with nothing to show
        int w = 0, h = 0;
    };

    TextCache(SDL_Renderer* renderer, TtfFonts::Impl& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Valid until the next call. With an outline, the pieces carry their colours. A line
    // held back (see holdNewAfter) has no pieces.
    const Line& get(int face, int pixelSize, std::string_view text, const Outline* outline = nullptr);
    // From that time on in this frame, a line with words not rendered yet is held back for
    // a later frame once one new piece has been rendered in it (the browser version's one
    // thread keeps a new screen's texts to the frame's time).
    void holdNewAfter(std::chrono::steady_clock::time_point when);
    // Ends a painted frame; drops the longest unused lines when over budget.
    void endFrame();
    std::uint64_t rasterized() const { return rasterized_; }
    int size() const { return static_cast<int>(entries_.size()); }
    std::size_t bytes() const { return pixels_ * 4; }

    static constexpr std::size_t kMaxEntries = 1024;
    static constexpr std::size_t kMaxPixels = 2u << 20;  // 8 MB of RGBA

private:
    struct Image {
        SDL_Texture* texture = nullptr;  // null when empty or not renderable
        int w = 0, h = 0;
    };
    struct Entry {
        Image image;
        std::uint64_t lastUsed = 0;
    };
    // The characters numbers are made of, each a part of one strip texture.
    static constexpr std::string_view kGlyphs = "0123456789.,-+";
    struct Glyphs {
        SDL_Texture* texture = nullptr;
        std::array<SDL_Rect, kGlyphs.size()> rects{};
        int h = 0;
    };

    const Line& layOut(int face, int pixelSize, std::string_view text, const Outline* outline);
    const Image& words(int face, int pixelSize, std::string_view text, const Outline* outline);
    const Glyphs& glyphs(int face, int pixelSize, const Outline* outline);
    void evict(std::size_t keepEntries, std::size_t keepPixels);
    void drop(StringMap<Entry>::iterator it);

    SDL_Renderer* renderer_;
    TtfFonts::Impl& fonts_;
    StringMap<Entry> entries_;
    // By face, pixel size and, outlined, the fill, the edge and the reach.
    std::map<std::array<std::uint32_t, 5>, Glyphs> glyphs_;
    std::string key_;
    Line line_;
    std::uint64_t frame_ = 2;
    std::uint64_t rasterized_ = 0;
    std::chrono::steady_clock::time_point holdAfter_ = std::chrono::steady_clock::time_point::max();
    int madeThisFrame_ = 0;
    bool held_ = false;
    Image heldImage_;  // what a held-back piece is: nothing
    std::size_t pixels_ = 0;
};

}  // namespace rt::sdl
