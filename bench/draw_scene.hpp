// A typical full frame of the game for the drawing benchmarks: a starfield background,
// 150 sprites of assorted looks (a third of them turned, some tinted, some animated)
// and 12 outlined texts (60 text calls), built from the game's own looks and fonts.
#pragma once
#include "core/fonts.hpp"
#include "platform/sdl/backend.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace drawbench {

inline std::filesystem::path assets()
{
    return JETFALL_ASSETS_DIR;
}

inline std::vector<rt::sdl::FontSpec> fontSpecs()
{
    std::vector<rt::sdl::FontSpec> specs;
    for (const core::FontFace& f : core::gameFonts()) specs.push_back({f.name, f.file, f.size});
    return specs;
}

// The five draws of an outlined text: four black copies a pixel away, then the text.
inline void outlined(std::vector<rt::DrawCall>& calls, rt::TextCall t)
{
    // The parameter is this function's own copy, so it can be turned black for the outline while
    // the real colour waits here. For a text at (10, 30) the outline goes to (9, 30), (11, 30),
    // (10, 29) and (10, 31).
    const rt::Colour colour = t.colour;
    t.colour = rt::kBlack;
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        rt::TextCall copy = t;
        copy.x += dx;
        copy.y += dy;
        calls.push_back(copy);
    }
    // The coloured text must be appended last, or the black copies would cover it.
    t.colour = colour;
    calls.push_back(t);
}

// With middle alignment, y is the text's vertical middle and not its top. The colour stays at the
// default of TextCall.
inline rt::TextCall text(std::string s, std::string font, double x, double y, double width = 480)
{
    rt::TextCall t;
    t.text = std::move(s);
    t.font = std::move(font);
    t.x = x;
    t.y = y;
    t.valign = rt::VAlign::Middle;
    t.lineSpacing = 30;
    t.width = width;
    return t;
}

// Nothing here depends on time or real randomness: the same look table gives the same frame, so
// timings of different runs can be compared.
inline std::vector<rt::DrawCall> typicalFrame(const rt::LookTable& looks)
{
    std::vector<rt::DrawCall> calls;
    std::vector<const rt::Look*> sprites;
    const rt::Look* background = nullptr;
    // Sorts looks by size: the first of at least 600 x 1200 becomes the background, those up to
    // 360 on both sides become sprites, and sizes between, such as 400 x 400, are left out.
    for (const rt::Look& l : looks.all()) {
        if (l.width >= 600 && l.height >= 1200) {
            if (!background) background = &l;
        } else if (l.width <= 360 && l.height <= 360) {
            sprites.push_back(&l);
        }
    }
    if (background) calls.push_back(rt::BackgroundCall{background->name});
    std::uint32_t seed = 12345;
    // A linear congruential generator whose unsigned product wraps at 32 bits. Its low bits are
    // the least random, so the top 24 are divided by 2^24, giving values from 0 to just under 1.
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < 150 && !sprites.empty(); ++i) {
        // Goes round the list when there are fewer than 150 looks: with 40, sprite 45 uses look 5.
        const rt::Look& l = *sprites[static_cast<std::size_t>(i) % sprites.size()];
        rt::SpriteCall s;
        s.look = l.name;
        s.frame = l.frames > 1 ? i % l.frames : 0;
        s.x = 30 + next() * 540;
        s.y = 30 + next() * 1140;
        s.xscale = s.yscale = l.width > 200 ? 0.5 : 1;
        // Draws an extra number for every third sprite only, so changing this condition also moves
        // all later sprites.
        if (i % 3 == 0) s.angle = next() * 360;
        if (i % 5 == 0) s.tint = 0x88FFFF;
        calls.push_back(s);
    }
    outlined(calls, text("до корабля: 123.45", "font01", 10, 30));
    outlined(calls, text("5", "font01", 560, 30));
    outlined(calls, text("84", "font01", 10, 1170));
    // Gives "3", "4" and "5" at x 135, 255 and 375.
    for (int i = 0; i < 3; ++i) outlined(calls, text(std::to_string(i + 3), "font3", 135 + i * 120, 1115, 50));
    outlined(calls, text("Меркурий", "font01", 300, 200, 50));
    outlined(calls, text("Нажимай на экран, и космонавт полетит в противоположную сторону", "font41", 40, 860, 470));
    outlined(calls, text("1. Player - 120", "font4", 55, 300));
    outlined(calls, text("2. Космонавт - 95.50", "font4", 55, 342));
    outlined(calls, text("Загружаем...", "font5", 220, 600));
    outlined(calls, text("Бонус получен!", "font011", 150, 980, 470));
    return calls;
}

}  // namespace drawbench
