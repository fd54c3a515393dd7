/*
 * Splits a text into runs of number characters and runs of everything else, and answers with the
 * textures and offsets that draw them side by side. get calls layOut, which takes numbers from
 * glyphs and the rest from words; those two render white text, pass it through outlinedSurface
 * when there is an outline, and keep the texture. The line is built in one shared member, so each
 * get overwrites the last result. endFrame has to follow each painted frame: it advances the count
 * that ages entries and allows new pieces again.
 */
#include "platform/sdl/text_cache.hpp"

#include <algorithm>
#include <cmath>

namespace rt::sdl {

namespace {

// Unlike std::isdigit, this may be given a negative char, which the bytes of UTF-8 text can be.
bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the number starting at i ends: [-+]digits, then [.,]digits again and again.
// i itself is not a number when the result is i.
std::size_t numberEnd(std::string_view s, std::size_t i)
{
    // In "-1,234." the sign and the comma count because a digit follows each, and the last point
    // does not, so the result from 0 is 6. Only characters found in kGlyphs are passed over, which
    // layOut relies on.
    std::size_t k = i;
    if (k < s.size() && (s[k] == '-' || s[k] == '+') && k + 1 < s.size() && digit(s[k + 1])) ++k;
    if (k >= s.size() || !digit(s[k])) return i;
    while (k < s.size()) {
        if (digit(s[k]))
            ++k;
        else if ((s[k] == '.' || s[k] == ',') && k + 1 < s.size() && digit(s[k + 1]))
            ++k;
        else
            break;
    }
    return k;
}

// Makes a colour part of a cache key, with r in the lowest byte: {1, 2, 3, 255} gives 0xFF030201.
std::uint32_t packed(SDL_Color c)
{
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

// A white text's coverage (the alpha of an ARGB surface), 0 outside it.
struct Coverage {
    const SDL_Surface* s;
    float at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
        // The pitch is in bytes and may include padding, so the row is found with a byte pointer
        // before the cast to pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                 std::ptrdiff_t{y} * s->pitch);
        return static_cast<float>(row[x] >> 24) / 255.0f;
    }
};

// A white text's surface made into the picture its five draws would leave: four copies
// in the edge colour reach pixels left, right, up and down, then the text in the fill
// colour over them, reach pixels wider on every side, as straight (not premultiplied)
// ARGB, so that blending it once gives what blending the five gave.
SDL_Surface* outlinedSurface(SDL_Surface* white, const TextCache::Outline& o)
{
    SDL_Surface* src = white;
    // Coverage reads 32-bit pixels with alpha in the top byte, so any other format is converted
    // first. The copy is freed at the end; white stays the caller's.
    if (white->format->format != SDL_PIXELFORMAT_ARGB8888)
        src = SDL_ConvertSurfaceFormat(white, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return nullptr;
    const int k = o.reach, w = src->w + 2 * k, h = src->h + 2 * k;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        SDL_LockSurface(src);
        const Coverage a{src};
        const float fr = o.fill.r, fg = o.fill.g, fb = o.fill.b, er = o.edge.r, eg = o.edge.g, eb = o.edge.b;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                         std::ptrdiff_t{y} * out->pitch);
            for (int x = 0; x < w; ++x) {
                const int sx = x - k, sy = y - k;
                const float f = a.at(sx, sy);
                // Coverage of the four edge copies together: what shows through all of them is the
                // product of the four gaps, so two copies at 0.5 give 1 - 0.5 * 0.5 = 0.75. The
                // fill then hides its own share of that. With f = 0.5 and e = 1, under is 0.5 and
                // alpha 1, so a fill of 255 over an edge of 0 gives 128.
                const float e = 1 - (1 - a.at(sx + k, sy)) * (1 - a.at(sx - k, sy)) * (1 - a.at(sx, sy + k)) *
                                        (1 - a.at(sx, sy - k));
                const float under = e * (1 - f);
                const float alpha = f + under;
                // Nothing covers this pixel, and the division by alpha below needs a value above
                // 0.
                if (alpha <= 0) {
                    row[x] = 0;
                    continue;
                }
                const auto channel = [&](float fill, float edge) {
                    return static_cast<std::uint32_t>(std::lround((fill * f + edge * under) / alpha));
                };
                row[x] = static_cast<std::uint32_t>(std::lround(alpha * 255)) << 24 | channel(fr, er) << 16 |
                         channel(fg, eg) << 8 | channel(fb, eb);
            }
        }
        SDL_UnlockSurface(src);
    }
    if (src != white) SDL_FreeSurface(src);
    return out;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, TtfFonts::Impl& fonts) : renderer_(renderer), fonts_(fonts) {}

TextCache::~TextCache()
{
    // The cache owns its line textures and glyph strips. It must go before the renderer, because
    // SDL destroys a renderer's textures along with it.
    for (auto& [key, entry] : entries_) {
        if (entry.image.texture) SDL_DestroyTexture(entry.image.texture);
    }
    for (auto& [key, g] : glyphs_) {
        if (g.texture) SDL_DestroyTexture(g.texture);
    }
}

const TextCache::Line& TextCache::get(int face, int pixelSize, std::string_view text, const Outline* outline)
{
    // words sets this when it puts a piece off. The flag is needed because a held piece has no
    // texture, just like one that cannot be rendered.
    held_ = false;
    const Line& line = layOut(face, pixelSize, text, outline);
    if (!held_) return line;
    // A line with a piece still to make is not shown in part.
    line_.pieces.clear();
    line_.w = line_.h = 0;
    return line_;
}

void TextCache::holdNewAfter(std::chrono::steady_clock::time_point when)
{
    // endFrame does not clear this time, so it stays in force until the next call.
    holdAfter_ = when;
}

const TextCache::Line& TextCache::layOut(int face, int pixelSize, std::string_view text, const Outline* outline)
{
    const int k = outline ? outline->reach : 0;
    line_.pieces.clear();
    line_.w = line_.h = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (const std::size_t end = numberEnd(text, i); end > i) {
            const Glyphs& g = glyphs(face, pixelSize, outline);
            if (!g.texture) {
                // No glyph strip: the number goes with the words around it.
                const Image& img = words(face, pixelSize, text, outline);
                // The picture holds the whole text from its start, so pieces laid out before this
                // number would be drawn twice.
                line_.pieces.clear();
                if (img.texture) line_.pieces.push_back({img.texture, {0, 0, img.w, img.h}, -k, -k});
                line_.w = img.w - 2 * k;
                line_.h = img.h - 2 * k;
                return line_;
            }
            for (; i < end; ++i) {
                const SDL_Rect& r = g.rects[kGlyphs.find(text[i])];
                // An outlined glyph is 2 * k wider than its text, so neighbours overlap by that
                // much. With k = 2 and a glyph 14 wide, the first is placed at -2 and adds 10 to
                // the width, and the next is placed at 8.
                line_.pieces.push_back({g.texture, r, line_.w - k, -k});
                line_.w += r.w - 2 * k;
            }
            line_.h = std::max(line_.h, g.h - 2 * k);
            continue;
        }
        // Takes everything up to the next number: "Best 120 m" becomes "Best ", "120" and " m".
        // Stepping by bytes cannot split a UTF-8 character, since numbers begin with ASCII bytes,
        // which never occur inside a longer character.
        std::size_t end = i + 1;
        while (end < text.size() && numberEnd(text, end) == end) ++end;
        const Image& img = words(face, pixelSize, text.substr(i, end - i), outline);
        if (img.texture) line_.pieces.push_back({img.texture, {0, 0, img.w, img.h}, line_.w - k, -k});
        // An outlined piece without a texture has width 0, and taking 2 * k from that would pull
        // the following pieces back over earlier ones.
        if (img.texture || !outline) {
            line_.w += img.w - 2 * k;
            line_.h = std::max(line_.h, img.h - 2 * k);
        }
        i = end;
    }
    return line_;
}

const TextCache::Image& TextCache::words(int face, int pixelSize, std::string_view text, const Outline* outline)
{
    // Five fixed-size numbers come before the text in the key, so no text can be mistaken for part
    // of them. Without an outline the last three are 0.
    const std::uint32_t head[5] = {static_cast<std::uint32_t>(face), static_cast<std::uint32_t>(pixelSize),
                                   outline ? packed(outline->fill) : 0, outline ? packed(outline->edge) : 0,
                                   outline ? static_cast<std::uint32_t>(outline->reach) : 0};
    key_.assign(reinterpret_cast<const char*>(head), sizeof head);
    key_.append(text);
    if (auto it = entries_.find(key_); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.image;
    }

    // Past the frame's time, one new line a frame: the others wait for the next frames.
    if (madeThisFrame_ > 0 && std::chrono::steady_clock::now() >= holdAfter_) {
        held_ = true;
        return heldImage_;
    }
    // Counted before rendering, so a failed attempt also uses up the frame's allowance. The first
    // new piece is made however late it is, so a held line gets further with each frame.
    ++madeThisFrame_;
    Entry entry;
    entry.lastUsed = frame_;
    TTF_Font* font = text.empty() ? nullptr : fonts_.at(face, pixelSize);
    if (font) {
        ++rasterized_;
        const std::string s(text);
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface && outline) {
            SDL_Surface* white = surface;
            surface = outlinedSurface(white, *outline);
            SDL_FreeSurface(white);
        }
        if (surface) {
            entry.image.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            if (entry.image.texture) {
                entry.image.w = surface->w;
                entry.image.h = surface->h;
                SDL_SetTextureBlendMode(entry.image.texture, SDL_BLENDMODE_BLEND);
                // Counted only when there is a texture, matching the test in drop; otherwise the
                // unsigned total would drift or wrap.
                pixels_ += static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h);
            }
            SDL_FreeSurface(surface);
        }
    }
    // A line that cannot be rendered is remembered too, so it is not retried every frame.
    return entries_.emplace(key_, entry).first->second.image;
}

const TextCache::Glyphs& TextCache::glyphs(int face, int pixelSize, const Outline* outline)
{
    // A strip is tried once per key. If it fails, the entry stays without a texture and layOut
    // falls back to words each time. Strips are outside the pixel budget and are kept until the
    // cache is destroyed.
    auto [it, made] = glyphs_.try_emplace({static_cast<std::uint32_t>(face), static_cast<std::uint32_t>(pixelSize),
                                           outline ? packed(outline->fill) : 0, outline ? packed(outline->edge) : 0,
                                           outline ? static_cast<std::uint32_t>(outline->reach) : 0});
    Glyphs& g = it->second;
    if (!made) return g;
    TTF_Font* font = fonts_.at(face, pixelSize);
    if (!font) return g;
    ++rasterized_;
    // Each glyph as the font sets it alone, side by side: its width is its advance.
    std::array<SDL_Surface*, kGlyphs.size()> parts{};
    int w = 0, h = 0;
    for (std::size_t k = 0; k < kGlyphs.size(); ++k) {
        const char s[2] = {kGlyphs[k], 0};
        parts[k] = TTF_RenderUTF8_Blended(font, s, SDL_Color{255, 255, 255, 255});
        if (parts[k] && outline) {
            SDL_Surface* white = parts[k];
            parts[k] = outlinedSurface(white, *outline);
            SDL_FreeSurface(white);
        }
        if (!parts[k]) continue;
        g.rects[k] = {w, 0, parts[k]->w, parts[k]->h};
        w += parts[k]->w;
        h = std::max(h, parts[k]->h);
    }
    SDL_Surface* strip = w > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    for (std::size_t k = 0; k < kGlyphs.size(); ++k) {
        if (!parts[k]) continue;
        if (strip) {
            // Copies colour and alpha as they are; blending onto the transparent strip would alter
            // the soft edges.
            SDL_SetSurfaceBlendMode(parts[k], SDL_BLENDMODE_NONE);
            // A copy, because SDL_BlitSurface writes the clipped rectangle back into the one it is
            // given.
            SDL_Rect at = g.rects[k];
            SDL_BlitSurface(parts[k], nullptr, strip, &at);
        }
        SDL_FreeSurface(parts[k]);
    }
    if (!strip) return g;
    g.texture = SDL_CreateTextureFromSurface(renderer_, strip);
    SDL_FreeSurface(strip);
    if (g.texture) {
        SDL_SetTextureBlendMode(g.texture, SDL_BLENDMODE_BLEND);
        g.h = h;
    }
    return g;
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
        // A piece last used in frame 10 is spared while frame_ is 11 or 12 and can go once it is
        // 13. Keys are copied because drop changes the map. The oldest go first, until both limits
        // are met or only recent pieces remain.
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
    madeThisFrame_ = 0;
    // Goes down to three quarters, 768 entries, rather than just under the limit, so that the next
    // few new lines do not cause another eviction at once.
    if (entries_.size() > kMaxEntries || pixels_ > kMaxPixels) {
        evict(kMaxEntries * 3 / 4, kMaxPixels * 3 / 4);
    } else if (frame_ % 600 == 0) {
        // Once in a while, forget what has not been shown for a minute.
        for (auto it = entries_.begin(); it != entries_.end();) {
            // The iterator moves on first, since drop erases the element it pointed at.
            auto here = it++;
            if (here->second.lastUsed + 3600 < frame_) drop(here);
        }
    }
}

}  // namespace rt::sdl
