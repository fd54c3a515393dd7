// Fonts measure at view size whatever the window, fall back when a face is missing, and
// the painter renders a line of text once for as long as it stays on screen.
#include "platform/sdl_fixture.hpp"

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
    // Five draws of one outlined line share one texture; two lines make two.
    EXPECT_EQ(scene.painter->stats().textRasterized, 4u);
    for (int i = 0; i < 30; ++i) scene.paint(frame);
    EXPECT_EQ(scene.painter->stats().textRasterized, 4u);

    // A counter that changes renders only its new text.
    frame[5 * 1 + 4] = text("жизни: 4", 10, 70);
    scene.paint(frame);
    EXPECT_EQ(scene.painter->stats().textRasterized, 5u);
    scene.paint(frame);
    EXPECT_EQ(scene.painter->stats().textRasterized, 5u);
}

TEST(SdlTextCache, EvictionNeverDropsALineDrawnInTheLastFrame)
{
    Scene scene;
    // Far more distinct lines than the cache keeps, while one line stays on screen.
    constexpr int kFrames = 40, kPerFrame = 100;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<DrawCall> frame{text("всегда на экране", 10, 10)};
        for (int i = 0; i < kPerFrame; ++i) frame.push_back(text(std::to_string(f * kPerFrame + i), 10, 40 + i * 10));
        scene.paint(frame);
    }
    EXPECT_EQ(scene.painter->stats().textRasterized, static_cast<std::uint64_t>(kFrames * kPerFrame + 1));
    EXPECT_LE(scene.painter->stats().textCached, 2048);
    // The lines of the last frame are still there.
    std::vector<DrawCall> again{text("всегда на экране", 10, 10)};
    for (int i = 0; i < kPerFrame; ++i)
        again.push_back(text(std::to_string((kFrames - 1) * kPerFrame + i), 10, 40 + i * 10));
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
