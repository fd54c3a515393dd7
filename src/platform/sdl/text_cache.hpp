// Lines of text rendered by SDL2_ttf into textures of one renderer, kept across frames
// and keyed by font, pixel size and text. A line drawn in a frame or the one before it
// is never dropped, so a text shown frame after frame is rendered once.
#pragma once
#include "platform/sdl/fonts_impl.hpp"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::sdl {

class TextCache {
public:
    struct Image {
        SDL_Texture* texture = nullptr;  // white text on transparency; null when empty
        int w = 0, h = 0;
    };

    TextCache(SDL_Renderer* renderer, TtfFonts::Impl& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    const Image& get(int face, int pixelSize, std::string_view text);
    // Ends a painted frame; drops the longest unused lines when over budget.
    void endFrame();
    std::uint64_t rasterized() const { return rasterized_; }
    int size() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        Image image;
        std::uint64_t lastUsed = 0;
    };
    void evict(std::size_t keepEntries, std::size_t keepPixels);
    void drop(StringMap<Entry>::iterator it);

    static constexpr std::size_t kMaxEntries = 2048;
    static constexpr std::size_t kMaxPixels = 16u << 20;  // 64 MB of RGBA

    SDL_Renderer* renderer_;
    TtfFonts::Impl& fonts_;
    StringMap<Entry> entries_;
    std::string key_;
    std::uint64_t frame_ = 2;
    std::uint64_t rasterized_ = 0;
    std::size_t pixels_ = 0;
};

}  // namespace rt::sdl
