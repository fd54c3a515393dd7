#include "platform/sdl/text_cache.hpp"

#include <algorithm>

namespace rt::sdl {

TextCache::TextCache(SDL_Renderer* renderer, TtfFonts::Impl& fonts) : renderer_(renderer), fonts_(fonts) {}

TextCache::~TextCache()
{
    for (auto& [key, entry] : entries_) {
        if (entry.image.texture) SDL_DestroyTexture(entry.image.texture);
    }
}

const TextCache::Image& TextCache::get(int face, int pixelSize, std::string_view text)
{
    const int head[2] = {face, pixelSize};
    key_.assign(reinterpret_cast<const char*>(head), sizeof head);
    key_.append(text);
    if (auto it = entries_.find(key_); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.image;
    }

    Entry entry;
    entry.lastUsed = frame_;
    TTF_Font* font = text.empty() ? nullptr : fonts_.at(face, pixelSize);
    if (font) {
        ++rasterized_;
        const std::string s(text);
        if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255})) {
            entry.image.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            if (entry.image.texture) {
                entry.image.w = surface->w;
                entry.image.h = surface->h;
                SDL_SetTextureBlendMode(entry.image.texture, SDL_BLENDMODE_BLEND);
                pixels_ += static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h);
            }
            SDL_FreeSurface(surface);
        }
    }
    // A line that cannot be rendered is remembered too, so it is not retried every frame.
    return entries_.emplace(key_, entry).first->second.image;
}

void TextCache::drop(StringMap<Entry>::iterator it)
{
    if (it->second.image.texture) {
        SDL_DestroyTexture(it->second.image.texture);
        pixels_ -= static_cast<std::size_t>(it->second.image.w) * static_cast<std::size_t>(it->second.image.h);
    }
    entries_.erase(it);
}

void TextCache::evict(std::size_t keepEntries, std::size_t keepPixels)
{
    std::vector<std::pair<std::uint64_t, std::string>> old;
    for (const auto& [key, entry] : entries_) {
        if (entry.lastUsed + 2 < frame_) old.emplace_back(entry.lastUsed, key);
    }
    std::sort(old.begin(), old.end());
    for (const auto& [used, key] : old) {
        if (entries_.size() <= keepEntries && pixels_ <= keepPixels) break;
        drop(entries_.find(key));
    }
}

void TextCache::endFrame()
{
    ++frame_;
    if (entries_.size() > kMaxEntries || pixels_ > kMaxPixels) {
        evict(kMaxEntries * 3 / 4, kMaxPixels * 3 / 4);
    } else if (frame_ % 600 == 0) {
        // Once in a while, forget what has not been shown for a minute.
        for (auto it = entries_.begin(); it != entries_.end();) {
            auto here = it++;
            if (here->second.lastUsed + 3600 < frame_) drop(here);
        }
    }
}

}  // namespace rt::sdl
