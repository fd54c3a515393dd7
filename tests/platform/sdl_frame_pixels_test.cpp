// The painter's quicker frame looks as the frame drawn call by call does: the game's own
// screens (the splash, the menu, a level in flight, its game-over overlay, the result
// screen) at the densities of a small, a view-sized and a dense window; an outlined text
// is one picture, whatever lies under an opaque full-view picture is not drawn, and a
// screen's first frame shows its full-view pictures at once from a preview.
#include "app/fonts.hpp"
#include "app/game_host.hpp"
#include "platform/audio/audio.hpp"
#include "platform/sdl_fixture.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"

#include <SDL.h>

#include <functional>
#include <optional>

using namespace sdltest;
using rt::DrawCall;
using rt::SpriteCall;
using rt::TextCall;

namespace {

// The game itself, headless, on a screen after some frames.
struct Played {
    Played(const std::string& start, std::vector<std::pair<std::string, std::string>> sets, int frames)
        : store(saves.path())
    {
        options.assets = JETFALL_ASSETS_DIR;
        if (!start.empty()) options.start = start;
        options.sets = std::move(sets);
        std::string error;
        looks = rt::LookTable::load(options.assets / "looks.toml", &error);
        EXPECT_TRUE(looks) << error;
        rt::Services services;
        services.looks = &*looks;
        services.audio = &audio;
        services.storage = &store;
        services.video = &video;
        host = std::make_unique<app::GameHost>(options, services, 7);
        EXPECT_TRUE(host->start(&error)) << error;
        for (int f = 0; f < frames; ++f) host->runtime().step({});
    }
    const std::vector<DrawCall>& draws() { return host->runtime().draws(); }
    double viewX() { return host->runtime().drawnViewX(); }
    double viewY() { return host->runtime().drawnViewY(); }

    TempDir saves;
    app::Options options;
    std::optional<rt::LookTable> looks;
    rt::RecordedAudio audio;
    rt::SimulatedVideo video{true, 0};
    rt::IniStore store;
    std::unique_ptr<app::GameHost> host;
};

// A software output of its own and a painter on it.
struct Output {
    Output(const rt::LookTable& looks, rt::sdl::TtfFonts& fonts, int w, int h, bool plain)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)),
          painter(std::make_unique<rt::sdl::Painter>(renderer, looks,
                                                     std::filesystem::path(JETFALL_ASSETS_DIR) / "looks", fonts,
                                                     std::min(w / 600.0, h / 1200.0)))
    {
        painter->setPlain(plain);
    }
    ~Output()
    {
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void paint(const std::vector<DrawCall>& calls, double x, double y)
    {
        painter->paint(calls, x, y);
        SDL_RenderFlush(renderer);
    }
    std::uint32_t at(int x, int y) const
    {
        return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                      std::ptrdiff_t{y} * surface->pitch)[x];
    }

    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<rt::sdl::Painter> painter;
};

// How far two outputs of one size are apart: the mean difference of a channel, and the
// share of pixels with a channel more than 48 apart.
struct Difference {
    double mean = 0, far = 0;
};

Difference difference(const Output& a, const Output& b)
{
    double sum = 0;
    long far = 0;
    const int w = a.surface->w, h = a.surface->h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = a.at(x, y), q = b.at(x, y);
            int most = 0;
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
                sum += d;
                most = std::max(most, d);
            }
            far += most > 48;
        }
    }
    const double n = static_cast<double>(w) * h;
    return {sum / (3 * n), static_cast<double>(far) / n};
}

struct Fonts {
    Fonts()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        EXPECT_TRUE(rt::sdl::initHeadless(&error)) << error;
        fonts = rt::sdl::TtfFonts::open(app::fontSpecs(), &error);
        EXPECT_TRUE(fonts) << error;
    }
    std::unique_ptr<rt::sdl::TtfFonts> fonts;
};

}  // namespace

TEST(SdlFramePixels, TheGamesScreensLookAsWhenDrawnCallByCall)
{
    Fonts f;
    ASSERT_TRUE(f.fonts);
    struct Screen {
        const char* name;
        const char* start;  // empty: the boot
        std::vector<std::pair<std::string, std::string>> sets;
        int frames;
    };
    const Screen screens[] = {
        {"the splash", "", {}, 1},
        {"the menu", "", {}, 200},
        {"level 16 in flight", "room0", {{"lvl", "16"}, {"obuchenie", "1"}}, 60},
        {"level 16 lost", "room0", {{"lvl", "16"}, {"obuchenie", "1"}}, 300},
        {"the result screen", "room1", {{"lvl", "9"}, {"hp1", "3"}, {"schet", "57"}}, 200},
    };
    const std::pair<int, int> sizes[] = {{450, 900}, {600, 1200}, {960, 1920}};
    for (const Screen& s : screens) {
        Played game(s.start, s.sets, s.frames);
        ASSERT_FALSE(game.draws().empty()) << s.name;
        for (auto [w, h] : sizes) {
            Output plain(*game.looks, *f.fonts, w, h, true), quick(*game.looks, *f.fonts, w, h, false);
            plain.paint(game.draws(), game.viewX(), game.viewY());
            quick.paint(game.draws(), game.viewX(), game.viewY());
            const Difference d = difference(plain, quick);
            EXPECT_LT(d.mean, 0.5) << s.name << " at " << w << "x" << h;
            EXPECT_LT(d.far, 0.002) << s.name << " at " << w << "x" << h;
            // Never more drawn than before.
            EXPECT_LE(quick.painter->stats().quadsDrawn, plain.painter->stats().quadsDrawn) << s.name;
            EXPECT_LE(quick.painter->stats().pixelsDrawn, plain.painter->stats().pixelsDrawn) << s.name;
        }
    }
}

TEST(SdlFramePixels, AnOutlinedTextIsOnePictureLikeItsFiveDraws)
{
    Scene scene;
    // Over a bright tile, so that the outline shows; a word line, a number (from the
    // outlined glyph strip), both together, and a wrapped message, at each alignment.
    std::vector<DrawCall> base{rt::BackgroundCall{"tile"}};
    struct Case {
        const char* text;
        const char* font;
        rt::HAlign align;
        double x, y;
    };
    const Case cases[] = {
        {"Галактика Комета", "font01", rt::HAlign::Center, 300, 100},
        {"17.84", "font01", rt::HAlign::Left, 20, 300},
        {"до корабля: 2222.16", "font01", rt::HAlign::Left, 20, 500},
        {"5000", "font3", rt::HAlign::Right, 580, 700},
        {"Бонус получен! Вторая строка этого текста", "font011", rt::HAlign::Center, 300.5, 900.25},
    };
    for (auto [w, h] : {std::pair{450, 900}, {600, 1200}, {960, 1920}}) {
        scene.resize(w, h);
        std::vector<DrawCall> frame = base;
        for (const Case& c : cases) {
            TextCall t;
            t.text = c.text;
            t.font = c.font;
            t.halign = c.align;
            t.valign = rt::VAlign::Middle;
            t.x = c.x;
            t.y = c.y;
            t.lineSpacing = 30;
            t.width = 300;
            t.colour = 65535;  // yellow over black
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                TextCall copy = t;
                copy.x += dx;
                copy.y += dy;
                copy.colour = rt::kBlack;
                frame.push_back(copy);
            }
            frame.push_back(t);
        }
        Output plain(scene.looks, *scene.fonts, w, h, true), quick(scene.looks, *scene.fonts, w, h, false);
        // The scene's own looks, not the game's.
        plain.painter =
            std::make_unique<rt::sdl::Painter>(plain.renderer, scene.looks, scene.dir.path(), *scene.fonts, w / 600.0);
        plain.painter->setPlain(true);
        quick.painter =
            std::make_unique<rt::sdl::Painter>(quick.renderer, scene.looks, scene.dir.path(), *scene.fonts, w / 600.0);
        quick.paint(base, 300, 600);
        const std::uint64_t tiles = quick.painter->stats().quadsDrawn;
        plain.paint(frame, 300, 600);
        quick.paint(frame, 300, 600);
        // Where the outline's copies stand one view pixel away in whole output pixels they
        // stand off by the nearest whole number of pixels, on every side alike.
        const Difference d = difference(plain, quick);
        EXPECT_LT(d.mean, 0.5) << w << "x" << h;
        EXPECT_LT(d.far, 0.006) << w << "x" << h;
        // Five quads a piece before, one now: the words, and each digit from the strip.
        // (The plain frame also clears the view the tiles cover; a copy may fall wholly
        // outside the view at the edge.)
        const double before = static_cast<double>(plain.painter->stats().quadsDrawn - tiles - 1);
        const double now = static_cast<double>(quick.painter->stats().quadsDrawn - tiles);
        EXPECT_NEAR(before, 5 * now, 2) << w << "x" << h;
    }
}

TEST(SdlFramePixels, AFadedOutlinedTextIsStillDrawnAsItsFiveCopies)
{
    Scene scene;
    std::vector<DrawCall> frame;
    TextCall t;
    t.text = "жизни";
    t.x = 100;
    t.y = 100;
    t.alpha = 0.5;
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        TextCall copy = t;
        copy.x += dx;
        copy.y += dy;
        copy.colour = rt::kBlack;
        frame.push_back(copy);
    }
    frame.push_back(t);
    scene.paint(frame);
    scene.painter->setPlain(true);
    scene.paint(frame);
    const auto plain = scene.painter->stats();
    scene.painter->setPlain(false);
    scene.paint(frame);
    EXPECT_EQ(scene.painter->stats().quadsDrawn, plain.quadsDrawn);
}

TEST(SdlFramePixels, NothingUnderAnOpaqueFullViewPictureIsDrawn)
{
    Scene scene;
    // white.svg is opaque: scaled up to cover the view, it hides the tiles and the
    // block under it; the block over it still shows.
    SpriteCall cover;
    cover.look = "white";
    cover.x = 300;
    cover.y = 600;
    cover.xscale = 31;
    cover.yscale = 61;
    SpriteCall block;
    block.look = "block";
    block.x = 100;
    block.y = 100;
    const std::vector<DrawCall> frame{rt::BackgroundCall{"tile"}, block, cover, block};
    scene.paint(frame);
    EXPECT_EQ(scene.painter->stats().quadsDrawn, 2u);  // the cover and the block over it
    EXPECT_TRUE(near(scene.at(300, 600), kWhitePx));
    EXPECT_TRUE(near(scene.at(110, 100), kRedPx));
    EXPECT_EQ(scene.painter->stats().pixelsDrawn, scene.painter->stats().viewPixels + 40u * 20u);

    // A cover that is faded, turned or short of an edge hides nothing.
    for (int k = 0; k < 3; ++k) {
        SpriteCall partial = cover;
        if (k == 0) partial.alpha = 0.9;
        if (k == 1) partial.angle = 10;
        if (k == 2) partial.xscale = 29;
        scene.paint({rt::BackgroundCall{"tile"}, block, partial});
        EXPECT_GT(scene.painter->stats().quadsDrawn, 2u) << k;
    }
    // Opaque tiles cover the view as well.
    scene.paint({block, rt::BackgroundCall{"tile"}});
    EXPECT_EQ(scene.painter->stats().quadsDrawn, 6u * 12u);  // the tiles alone
}


// Paints the calls frame after frame, the workers making sharp pictures in between,
// until done() holds (true) or 5,000 frames have gone by (false).
bool paintUntil(Scene& scene, const std::vector<DrawCall>& calls, const std::function<bool()>& done)
{
    for (int frame = 0; frame < 5000; ++frame) {
        if (done()) return true;
        SDL_Delay(1);
        scene.painter->prepareSome(8);
        scene.paint(calls);
    }
    return done();
}
TEST(SdlFramePixels, AScreensFirstFrameShowsItsFullViewPicturesAtOnceFromAPreview)
{
    // A large picture, made when a screen shows it, at a density where previews are used.
    Scene scene;
    writeFile(scene.dir.path() / "bigblue.svg", svg(300, 300,
                                                    "<rect width='300' height='300' fill='#0000ff'/>"
                                                    "<rect y='148' width='300' height='4' fill='#ffffff'/>"));
    scene.looks.add(look("bigblue", 300, 300, 150, 150));
    scene.resize(900, 1800);
    scene.painter->prepare({"tile"});
    SpriteCall s;
    s.look = "bigblue";
    s.x = 300;
    s.y = 600;
    // The first frame that shows it draws it from the preview at once, soft at its
    // edges; the sharp one follows between frames, made by the workers.
    scene.paint({s});
    EXPECT_TRUE(near(scene.at(450, 800), kBluePx));
    // The thin white stripe across its middle is a blur in the preview.
    const auto sharp = [&] { return near(scene.at(450, 900), kWhitePx, 8); };
    EXPECT_FALSE(sharp());
    EXPECT_TRUE(paintUntil(scene, {s}, sharp)) << "the sharp picture never came";
    EXPECT_TRUE(near(scene.at(450, 800), kBluePx));
}

TEST(SdlFramePixels, PreviewsMadeBeforeThePainterShowEachFrameAsItsOwn)
{
    Scene scene(900, 1800);
    // Made before the painter (as while the window opens), taken over by prepare.
    rt::sdl::EarlyPreviews early(scene.looks, scene.dir.path(), {"strip", "tile"});
    scene.resize(900, 1800);
    scene.painter->prepare({"strip", "tile"}, &early);
    const Rgb colours[] = {kRedPx, kGreenPx, kBluePx};
    for (int k = 0; k < 3; ++k) {
        SpriteCall s;
        s.look = "strip";
        s.frame = k;
        s.x = 300;
        s.y = 600;
        s.xscale = s.yscale = 10;
        scene.paint({s});
        EXPECT_TRUE(near(scene.at(450, 900), colours[k])) << k;
    }
    // A second prepare finds them taken and makes its own.
    scene.painter->prepare({"strip"}, &early);
}

TEST(SdlFramePixels, AFirstFramePreviewedBeforeThePainterShowsEvenAnAnimatedFullViewPictureAtOnce)
{
    // A large picture of several frames (as a level's black hole is), each blue with a
    // thin white stripe across its middle, drawn in a frame's list before there is a
    // painter (as the game's first frame is stepped before the window opens).
    Scene scene(900, 1800);
    std::string frames;
    for (int k = 0; k < 3; ++k) {
        const std::string x = std::to_string(300 * k);
        frames += "<rect x='" + x + "' width='300' height='300' fill='#0000ff'/><rect x='" + x +
                  "' y='148' width='300' height='4' fill='#ffffff'/>";
    }
    writeFile(scene.dir.path() / "swirl.svg", svg(900, 300, frames));
    scene.looks.add(look("swirl", 300, 300, 150, 150, 3));
    rt::BackgroundCall tile;
    tile.look = "tile";
    SpriteCall swirl;
    swirl.look = "swirl";
    swirl.frame = 1.5;
    swirl.x = 300;
    swirl.y = 600;
    const std::vector<DrawCall> first{tile, swirl, swirl};
    const auto early = rt::sdl::EarlyPreviews::ofFrame(scene.looks, scene.dir.path(), first);
    EXPECT_EQ(early->names(), (std::vector<std::string>{"tile", "swirl"}));
    scene.resize(900, 1800);
    scene.painter->prepare(early->names(), early.get());
    // The first frame shows the drawn frame from its preview, the stripe a blur.
    scene.paint(first);
    EXPECT_TRUE(near(scene.at(450, 800), kBluePx));
    const auto sharp = [&] { return near(scene.at(450, 900), kWhitePx, 8); };
    EXPECT_FALSE(sharp());
    EXPECT_TRUE(paintUntil(scene, first, sharp)) << "the sharp picture never came";
    // The workers make its other frames sharp too.
    swirl.frame = 2;
    EXPECT_TRUE(paintUntil(scene, {tile, swirl}, sharp)) << "the next frame stayed a preview";
}

TEST(SdlFramePixels, TheVideoClearsWhatItsSceneDoesNotCover)
{
    // A scene with a clear lower half, shown over a white frame: the clear half is black,
    // while an opaque scene is drawn over nothing.
    Scene scene;
    writeFile(scene.dir.path() / "adsim.svg", svg(300, 600, "<rect width='300' height='300' fill='#ff0000'/>"));
    scene.looks.add(look("adsim", 300, 600, 150, 300));
    scene.resize(600, 1200);
    SpriteCall white;
    white.look = "white";
    white.x = 300;
    white.y = 600;
    white.xscale = 31;
    white.yscale = 61;
    scene.paint({white});
    scene.painter->paintVideo(0, 0);
    SDL_RenderFlush(scene.renderer);
    EXPECT_TRUE(near(scene.at(300, 300), kRedPx));
    EXPECT_TRUE(near(scene.at(300, 900), kBlackPx));
}
