// Fonts measure at view size whatever the window, fall back when a face is missing, and
// the painter renders a line of text once for as long as it stays on screen.
#include "platform/sdl_fixture.hpp"

#include <SDL_ttf.h>

#include <functional>

using namespace sdltest;
using rt::DrawCall;
using rt::TextCall;

namespace {

TextCall text(std::string s, double x, double y, std::string font = "font01")
{
    TextCall t;
    t.text = std::move(s);
    t.x = x;
    t.y = y;
    t.font = std::move(font);
    return t;
}

// The five draws of an outlined text, as the game's outlined-text operations make them.
void outlined(std::vector<DrawCall>& calls, const TextCall& t)
{
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        TextCall copy = t;
        copy.x += dx;
        copy.y += dy;
        copy.colour = rt::kBlack;
        calls.push_back(copy);
    }
    calls.push_back(t);
}

}  // namespace

TEST(SdlFonts, MeasureAtViewSizeSoWrappingIsTheSameInEveryWindow)
{
    Scene small(300, 600), large(1200, 2400);
    const std::string s = "Нажимай на экран, и космонавт полетит в другую сторону";
    EXPECT_GT(small.fonts->width("font41", s), 100);
    EXPECT_EQ(rt::wrapText(*small.fonts, "font41", s, 470), rt::wrapText(*large.fonts, "font41", s, 470));
    // Measuring twice gives the same answer (the second from the cache).
    EXPECT_EQ(small.fonts->width("font41", s), small.fonts->width("font41", s));
    EXPECT_EQ(small.fonts->width("font41", ""), 0);
    // A name the table does not have is measured in the first font.
    EXPECT_EQ(small.fonts->width("nosuchfont", s), small.fonts->width("font0", s));
    EXPECT_EQ(small.fonts->lineHeight("nosuchfont"), small.fonts->lineHeight("font0"));
}

TEST(SdlFonts, AFaceThatDoesNotOpenFallsBackAndNoFaceAtAllIsAnError)
{
    std::string error;
    const std::string good = fontSpecs().front().file;
    auto fonts = rt::sdl::TtfFonts::open({{"a", good, 20}, {"b", "/no/such/font.ttf", 30}}, &error);
    ASSERT_NE(fonts, nullptr) << error;
    EXPECT_EQ(fonts->width("b", "Привет"), fonts->width("a", "Привет"));
    ASSERT_EQ(fonts->warnings().size(), 1u);
    EXPECT_NE(fonts->warnings()[0].find("/no/such/font.ttf"), std::string::npos);

    EXPECT_EQ(rt::sdl::TtfFonts::open({{"b", "/no/such/font.ttf", 30}}, &error), nullptr);
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
    EXPECT_EQ(rt::sdl::TtfFonts::open({}, &error), nullptr);
}

TEST(SdlTextCache, ALineOnScreenFrameAfterFrameIsRenderedOnce)
{
    Scene scene;
    std::vector<DrawCall> frame;
    outlined(frame, text("до корабля: 84.50", 10, 30));
    outlined(frame, text("жизни: 5", 10, 70));
    outlined(frame, text("Бонус получен!\nВторая строка", 300, 600, "font011"));
    scene.paint(frame);
    // Five draws of one outlined line share its textures: the words of the two counters,
    // one strip of number glyphs for their font, and the two lines of the message.
    EXPECT_EQ(scene.painter->stats().textRasterized, 5u);
    for (int i = 0; i < 30; ++i) scene.paint(frame);
    EXPECT_EQ(scene.painter->stats().textRasterized, 5u);

    // A counter that changes renders nothing new: its digits come from the strip.
    const auto counter = [&](const std::string& s) {
        std::vector<DrawCall> five;
        outlined(five, text(s, 10, 70));
        std::copy(five.begin(), five.end(), frame.begin() + 5);
    };
    counter("жизни: 4");
    scene.paint(frame);
    EXPECT_EQ(scene.painter->stats().textRasterized, 5u);
    // New words do.
    counter("щит: 4");
    scene.paint(frame);
    EXPECT_EQ(scene.painter->stats().textRasterized, 6u);
}

TEST(SdlTextCache, ANumberChangingEveryFrameHoldsNothingMore)
{
    Scene scene;
    scene.paint({text("до чёрной дыры: 0", 10, 30)});
    const auto before = scene.painter->stats();
    for (int f = 1; f <= 3000; ++f) {
        scene.paint({text("до чёрной дыры: " + std::to_string(f * 37 % 100000) + "." + std::to_string(f % 100), 10, 30),
                     text(std::to_string(-f), 300, 600, "font5")});
    }
    const auto after = scene.painter->stats();
    // One more glyph strip for the second font, and not a line more.
    EXPECT_EQ(after.textRasterized, before.textRasterized + 1);
    EXPECT_EQ(after.textCached, before.textCached);
}

TEST(SdlTextCache, ANumberFromGlyphsStandsWhereTheWholeLineWould)
{
    // The ink of "Счёт: 1234.56" drawn in pieces spans what SDL2_ttf's rendering of the
    // whole line spans, within a pixel or two of kerning.
    const std::string line = "Счёт: 1234.56";
    const auto inkColumns = [](const std::function<bool(int, int)>& inked, int w, int h) {
        int left = -1, right = -1;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (inked(x, y)) {
                    if (left < 0) left = x;
                    right = x;
                    break;
                }
        return std::pair{left, right};
    };
    Scene scene;
    scene.paint({text(line, 20, 600, "font5")});
    const auto pieces = inkColumns([&](int x, int y) { return scene.at(x, 560 + y).r >= 128; }, scene.surface->w, 120);

    const rt::sdl::FontSpec face = [] {
        for (const auto& f : fontSpecs())
            if (f.name == "font5") return f;
        return fontSpecs().front();
    }();
    TTF_Font* font = TTF_OpenFont(face.file.c_str(), face.size);
    ASSERT_NE(font, nullptr);
    SDL_Surface* whole = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    ASSERT_NE(whole, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(whole, SDL_PIXELFORMAT_ARGB8888, 0);
    const auto alpha = [&](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch;
        return reinterpret_cast<const std::uint32_t*>(row)[x] >> 24;
    };
    const auto reference = inkColumns([&](int x, int y) { return alpha(x, y) >= 128; }, argb->w, argb->h);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(whole);
    TTF_CloseFont(font);
    EXPECT_NEAR(pieces.first - 20, reference.first, 1);
    EXPECT_NEAR(pieces.second - pieces.first, reference.second - reference.first, 2);
}

TEST(SdlTextCache, EvictionNeverDropsALineDrawnInTheLastFrame)
{
    Scene scene;
    // Far more distinct lines than the cache keeps, while one line stays on screen.
    const auto word = [](int n) {
        std::string s = "строка ";
        static const char* const letters[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к"};
        for (char c : std::to_string(n)) s += letters[c - '0'];
        return s;
    };
    constexpr int kFrames = 30, kPerFrame = 100;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<DrawCall> frame{text("всегда на экране", 10, 10)};
        for (int i = 0; i < kPerFrame; ++i) frame.push_back(text(word(f * kPerFrame + i), 10, 40 + i * 10));
        scene.paint(frame);
    }
    EXPECT_EQ(scene.painter->stats().textRasterized, static_cast<std::uint64_t>(kFrames * kPerFrame + 1));
    EXPECT_LE(scene.painter->stats().textCached, 1024);
    EXPECT_LE(scene.painter->stats().textBytes, std::size_t{8} << 20);
    // The lines of the last frame are still there.
    std::vector<DrawCall> again{text("всегда на экране", 10, 10)};
    for (int i = 0; i < kPerFrame; ++i) again.push_back(text(word((kFrames - 1) * kPerFrame + i), 10, 40 + i * 10));
    scene.paint(again);
    EXPECT_EQ(scene.painter->stats().textRasterized, static_cast<std::uint64_t>(kFrames * kPerFrame + 1));
}

TEST(SdlTextCache, TextIsRenderedAtTheOutputsOwnPixelSize)
{
    // Glyphs twice as tall in an output of twice the density: rendered for it, not stretched.
    const auto inkHeight = [](Scene& scene) {
        TextCall t = text("Ж", 300, 600, "font5");
        scene.paint({t});
        int top = -1, bottom = -1;
        for (int y = 0; y < scene.surface->h; ++y) {
            for (int x = 0; x < scene.surface->w; ++x) {
                if (scene.at(x, y).r < 128) continue;
                if (top < 0) top = y;
                bottom = y;
            }
        }
        return bottom - top + 1;
    };
    Scene normal(600, 1200), dense(1200, 2400);
    const int h1 = inkHeight(normal), h2 = inkHeight(dense);
    EXPECT_GT(h1, 15);
    EXPECT_NEAR(h2, 2 * h1, 2);
}
