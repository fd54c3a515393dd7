// The painter turns draw lists into the right pixels: letterbox, tiles, frames, tints,
// turns, mirrors, placeholders, texts and rectangles; and screenshots reach the disk.
#include "platform/sdl/atlas.hpp"
#include "platform/sdl_fixture.hpp"

#include <SDL_image.h>

using namespace sdltest;
using rt::BackgroundCall;
using rt::DrawCall;
using rt::RectCall;
using rt::SpriteCall;
using rt::TextCall;

namespace {

SpriteCall sprite(std::string look, double x, double y)
{
    SpriteCall s;
    s.look = std::move(look);
    s.x = x;
    s.y = y;
    return s;
}

// A look at the view's centre, turned and scaled.
SpriteCall turned(std::string look, double angle, double xscale, double yscale)
{
    SpriteCall s = sprite(std::move(look), 300, 600);
    s.angle = angle;
    s.xscale = xscale;
    s.yscale = yscale;
    return s;
}

// The rows and columns holding pixels brighter than black in a region.
struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool any() const { return right >= 0; }
};

Ink inkIn(const Scene& s, int x0, int y0, int x1, int y1)
{
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = s.at(x, y);
            if (c.r + c.g + c.b < 120) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

}  // namespace

TEST(SdlPainter, LetterboxesTheViewWithBlackBarsAtAnyAspect)
{
    struct Case {
        int w, h;
        int inside[2], bar[2];
    };
    // 400 x 400: the view is 200 x 400 in the middle; 600 x 1500: bars above and below.
    const Case cases[] = {{400, 400, {105, 200}, {95, 200}},
                          {400, 400, {295, 200}, {305, 200}},
                          {600, 1500, {300, 155}, {300, 145}},
                          {600, 1500, {300, 1345}, {300, 1355}},
                          {600, 1200, {1, 1}, {1, 1}}};
    Scene scene;
    for (const Case& c : cases) {
        scene.resize(c.w, c.h);
        scene.paint({RectCall{0, 0, 600, 1200, rt::kWhite, 1, false}});
        EXPECT_TRUE(near(scene.at(c.inside[0], c.inside[1]), kWhitePx)) << c.w << "x" << c.h;
        if (c.w * 2 != c.h) {
            EXPECT_TRUE(near(scene.at(c.bar[0], c.bar[1]), kBlackPx)) << c.w << "x" << c.h;
        }
    }
}

TEST(SdlPainter, TilesTheBackgroundFromTheRoomOrigin)
{
    Scene scene;
    // The view's corner is the room point (50, 50), in the yellow quarter of a tile.
    scene.paint({BackgroundCall{"tile"}}, 350, 650);
    EXPECT_TRUE(near(scene.at(10, 10), kYellowPx));
    EXPECT_TRUE(near(scene.at(60, 60), kRedPx));     // room (110, 110)
    EXPECT_TRUE(near(scene.at(110, 60), kGreenPx));  // room (160, 110)
    EXPECT_TRUE(near(scene.at(60, 110), kBluePx));   // room (110, 160)
    EXPECT_TRUE(near(scene.at(594, 1194), kRedPx));  // room (644, 1244): still tiled at the far corner
    // Negative room coordinates tile the same way.
    scene.paint({BackgroundCall{"tile"}}, -1000 + 300, -2000 + 600);
    EXPECT_TRUE(near(scene.at(10, 10), kRedPx));
    EXPECT_TRUE(near(scene.at(60, 60), kYellowPx));
    // A view thrown absurdly far still paints (and returns).
    for (double far : {1e20, -1e20, std::nan("")})
        scene.paint({BackgroundCall{"tile"}, sprite("white", far, far)}, far, far);
}

TEST(SdlPainter, PicksTheFrameByFloorModuloTheFrameCount)
{
    struct Case {
        double frame;
        Rgb colour;
    };
    const Case cases[] = {{0, kRedPx},   {0.99, kRedPx},  {1.9, kGreenPx}, {4.2, kGreenPx},    {5, kBluePx},
                          {-1, kBluePx}, {-3.5, kBluePx}, {-2, kGreenPx},  {3e12 + 2, kBluePx}};
    Scene scene;
    for (const Case& c : cases) {
        SpriteCall s = sprite("strip", 100, 100);
        s.frame = c.frame;
        s.xscale = s.yscale = 2;
        scene.paint({s});
        EXPECT_TRUE(near(scene.at(100, 100), c.colour)) << "frame " << c.frame;
    }
}

TEST(SdlPainter, RasterizesLargeFramesOneByOneWhateverTheViewBox)
{
    const Rgb colours[] = {kRedPx, kGreenPx, kBluePx};
    for (const char* name : {"bigstrip", "bigstrip_nobox", "bigstrip_offset"}) {
        Scene scene;
        for (int frame : {2, 0, 1}) {
            SpriteCall s = sprite(name, 300, 600);
            s.frame = frame;
            scene.paint({s});
            // Its whole square in its own colour, up to the edges.
            for (auto [x, y] : {std::pair{300, 600}, {153, 453}, {447, 747}}) {
                EXPECT_TRUE(near(scene.at(x, y), colours[frame]))
                    << name << " frame " << frame << " at " << x << "," << y;
            }
            EXPECT_TRUE(near(scene.at(300, 447), kBlackPx)) << name << " frame " << frame;
        }
        EXPECT_EQ(scene.painter->stats().placeholders, 0) << name;
    }
}

TEST(SdlPainter, MakesALargeFrameFromItsOwnGroupAlone)
{
    Scene scene;
    struct Case {
        int frame;
        Rgb upper, lower;
    };
    // Frame 0's group spills into frame 1: left out when frame 1 is made, however deep
    // the groups nest.
    for (const Case& c : {Case{1, kBlackPx, kGreenPx}, Case{0, kRedPx, kRedPx}, Case{2, kBluePx, kBluePx}}) {
        SpriteCall s = sprite("bigstrip_groups", 300, 600);
        s.frame = c.frame;
        scene.paint({s});
        EXPECT_TRUE(near(scene.at(300, 500), c.upper)) << "frame " << c.frame;
        EXPECT_TRUE(near(scene.at(300, 700), c.lower)) << "frame " << c.frame;
    }
}

TEST(SdlPainter, GivesBackTheLastScreensLargePicturesBeforeMakingTheNextOnes)
{
    Scene scene;
    const auto frameOf = [](const char* look, int frame) {
        SpriteCall s = sprite(look, 300, 600);
        s.frame = frame;
        return s;
    };
    const auto held = [&] { return scene.painter->stats().atlasTextures; };
    scene.paint({frameOf("bigstrip", 0)});
    const int one = held();
    // One screen keeps every large picture it has drawn lately, whatever the order.
    scene.paint({frameOf("bigstrip", 1)});
    scene.paint({frameOf("bigstrip", 0), frameOf("bigstrip_nobox", 0)});
    EXPECT_EQ(held(), one + 2);
    // The next screen's first new picture is made only after the pictures it no longer
    // draws are given back; one it still draws stays.
    scene.painter->newScreen();
    scene.paint({frameOf("bigstrip_nobox", 0), frameOf("bigstrip_offset", 2)});
    EXPECT_EQ(held(), one + 1);
    EXPECT_TRUE(near(scene.at(300, 600), kBluePx));
    // A screen that makes nothing new gives nothing back at once; pictures left undrawn
    // go after a couple of seconds anyway.
    scene.painter->newScreen();
    scene.paint({frameOf("bigstrip_offset", 2)});
    EXPECT_EQ(held(), one + 1);
    for (int i = 0; i < 200; ++i) scene.paint({frameOf("bigstrip_offset", 2)});
    EXPECT_EQ(held(), one);
    scene.paint({frameOf("bigstrip", 1)});
    EXPECT_TRUE(near(scene.at(300, 600), kGreenPx));
}

TEST(SdlPainter, TintsByColourWithRedInTheLowByteAndFadesByAlpha)
{
    struct Case {
        rt::Colour tint;
        double alpha;
        Rgb expect;
    };
    const Case cases[] = {{0x0000FF, 1, kRedPx},    {0xFF0000, 1, kBluePx},
                          {0x00FF00, 1, kGreenPx},  {0xFFFFFF, 0.5, {128, 128, 128}},
                          {0x00FFFF, 1, kYellowPx}, {0xFFFFFF, 0, kBlackPx}};
    Scene scene;
    for (const Case& c : cases) {
        SpriteCall s = sprite("white", 100, 100);
        s.tint = c.tint;
        s.alpha = c.alpha;
        scene.paint({s});
        EXPECT_TRUE(near(scene.at(100, 100), c.expect, 12)) << std::hex << c.tint << " alpha " << c.alpha;
    }
}

TEST(SdlPainter, TurnsCounterClockwiseAndMirrorsAboutTheOrigin)
{
    // The block's origin is its left middle: red near it, blue toward its far end.
    struct Case {
        double angle, xscale, yscale;
        int nearPx[2], farPx[2];
    };
    const Case cases[] = {
        {0, 1, 1, {305, 600}, {335, 600}},    // pointing right
        {90, 1, 1, {300, 595}, {300, 565}},   // counter-clockwise: up
        {-90, 1, 1, {300, 605}, {300, 635}},  // down
        {180, 1, 1, {295, 600}, {265, 600}},  // left
        {0, -1, 1, {295, 600}, {265, 600}},   // mirrored: left
        {90, -1, 1, {300, 605}, {300, 635}},  // mirrored, then turned: down
        {0, 1, -1, {305, 600}, {335, 600}},   // flipped about its middle: in place
        {0, 2, 2, {335, 600}, {365, 600}},    // twice as long
        {450, 1, 1, {300, 595}, {300, 565}},  // whole turns do not matter
    };
    Scene scene;
    for (const Case& c : cases) {
        scene.paint({turned("block", c.angle, c.xscale, c.yscale)});
        EXPECT_TRUE(near(scene.at(c.nearPx[0], c.nearPx[1]), kRedPx))
            << "angle " << c.angle << " scale " << c.xscale << "," << c.yscale;
        EXPECT_TRUE(near(scene.at(c.farPx[0], c.farPx[1]), kBluePx))
            << "angle " << c.angle << " scale " << c.xscale << "," << c.yscale;
    }
}

TEST(SdlPainter, ALargeFrameWithClearMarginsIsDrawnWhereItsPictureLies)
{
    // 400 x 400 about its centre, clear but for a red and a blue square near its top-left
    // corner: its texture holds only them, and they land where the whole frame puts them
    // however the sprite is turned, mirrored or scaled.
    Scene scene;
    const std::string picture = svg(400, 400,
                                    "<rect x='20' y='20' width='40' height='40' fill='#ff0000'/>"
                                    "<rect x='100' y='20' width='40' height='40' fill='#0000ff'/>");
    writeFile(scene.dir.path() / "corner.svg", picture);
    scene.looks.add(look("corner", 400, 400, 200, 200));
    scene.resize(600, 1200);

    const rt::sdl::Raster alone = rt::sdl::rasterizeFrames(*scene.looks.find("corner"), picture, 0, 1, 1.0, 4096, true);
    ASSERT_EQ(alone.frames.size(), 1u);
    ASSERT_TRUE(alone.frames[0].surface);
    EXPECT_LE(alone.frames[0].w, 124);
    EXPECT_LE(alone.frames[0].h, 44);
    EXPECT_EQ(alone.frames[0].fw, 400);
    EXPECT_GE(alone.frames[0].px, 18);

    struct Case {
        const char* what;
        double angle, xscale, yscale;
        int red[2], blue[2];
    } cases[] = {
        {"as drawn", 0, 1, 1, {140, 440}, {220, 440}},
        {"mirrored", 0, -1, 1, {460, 440}, {380, 440}},
        {"flipped", 0, 1, -1, {140, 760}, {220, 760}},
        {"both", 0, -1, -1, {460, 760}, {380, 760}},
        {"turned a quarter counter-clockwise", 90, 1, 1, {140, 760}, {140, 680}},
        {"turned half", 180, 1, 1, {460, 760}, {380, 760}},
        {"mirrored and turned", 90, -1, 1, {140, 440}, {140, 520}},
        {"half as large again", 0, 1.5, 1.5, {60, 360}, {180, 360}},
    };
    for (const Case& c : cases) {
        scene.paint({turned("corner", c.angle, c.xscale, c.yscale)});
        EXPECT_TRUE(near(scene.at(c.red[0], c.red[1]), kRedPx)) << c.what;
        EXPECT_TRUE(near(scene.at(c.blue[0], c.blue[1]), kBluePx)) << c.what;
        EXPECT_TRUE(near(scene.at(300, 600), kBlackPx)) << c.what;
    }
}

TEST(SdlPainter, DrawsAVisiblePlaceholderForAMissingPictureOrAnUnknownLook)
{
    Scene scene;
    scene.paint({sprite("missing", 100, 100), sprite("nosuchlook", 300, 300)});
    const Rgb edge = scene.at(86, 100);  // the placeholder's frame, 14 px left of its centre
    EXPECT_GT(edge.r, 200);
    EXPECT_LT(edge.g, 60);
    EXPECT_GT(edge.b, 200);
    const Rgb unknown = scene.at(300, 300);
    EXPECT_GT(unknown.r, 150);
    EXPECT_GT(unknown.b, 150);
    EXPECT_EQ(scene.painter->stats().placeholders, 1);
}

TEST(SdlPainter, ClipsEverythingToTheViewInsideTheBars)
{
    Scene scene(400, 400);  // the view is 200 x 400 at x = 100
    SpriteCall big = sprite("white", 0, 600);
    big.xscale = big.yscale = 4;
    scene.paint({big, RectCall{-100, 1100, 700, 1300, rt::kWhite, 1, false}});
    EXPECT_TRUE(near(scene.at(95, 200), kBlackPx));
    EXPECT_TRUE(near(scene.at(105, 200), kWhitePx));
    EXPECT_TRUE(near(scene.at(305, 390), kBlackPx));
    EXPECT_TRUE(near(scene.at(295, 390), kWhitePx));
}

TEST(SdlPainter, FillsAndOutlinesRectanglesWhicheverCornerComesFirst)
{
    Scene scene;
    scene.paint({RectCall{200, 150, 100, 100, 0x0000FF, 1, false}, RectCall{300, 300, 400, 400, 0xFF0000, 1, true},
                 RectCall{100, 500, 200, 600, rt::kWhite, 0.5, false}});
    EXPECT_TRUE(near(scene.at(150, 125), kRedPx, 5));
    EXPECT_TRUE(near(scene.at(300, 350), kBluePx, 5));
    EXPECT_TRUE(near(scene.at(399, 350), kBluePx, 5));
    EXPECT_TRUE(near(scene.at(350, 350), kBlackPx, 5));
    EXPECT_TRUE(near(scene.at(150, 550), {128, 128, 128}, 5));
}

TEST(SdlPainter, DrawsTextInItsColourAlignedAndWrappedAsLaidOut)
{
    Scene scene;
    TextCall t;
    t.font = "font01";
    t.colour = 0x00FF00;

    t.text = "Жук";
    t.x = 100;
    t.y = 100;
    scene.paint({t});
    Ink ink = inkIn(scene, 0, 0, 600, 300);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 99);
    EXPECT_LE(ink.left, 104);
    EXPECT_GE(ink.top, 100);
    EXPECT_LE(ink.bottom, 100 + scene.fonts->lineHeight("font01"));
    const Rgb c = scene.at((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2);
    EXPECT_LT(c.r, 40);
    EXPECT_LT(c.b, 40);

    // Centred on both axes: the ink's middle is on the anchor.
    t.text = "ЖЖЖЖ";
    t.x = 300;
    t.y = 600;
    t.halign = rt::HAlign::Center;
    t.valign = rt::VAlign::Middle;
    scene.paint({t});
    ink = inkIn(scene, 0, 400, 600, 800);
    ASSERT_TRUE(ink.any());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 300, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 600, 6);

    // Two words wider than the wrap width stand on two lines, lineSpacing apart.
    t.text = "один два";
    t.x = 300;
    t.y = 200;
    t.valign = rt::VAlign::Top;
    t.width = 50;
    t.lineSpacing = 100;
    scene.paint({t});
    EXPECT_TRUE(inkIn(scene, 0, 200, 600, 240).any());
    EXPECT_FALSE(inkIn(scene, 0, 245, 600, 295).any());
    EXPECT_TRUE(inkIn(scene, 0, 300, 600, 340).any());
}

TEST(SdlPainter, RasterizesAgainForANewDensityAndKeepsDrawingMeanwhile)
{
    Scene scene;
    scene.painter->prepare({"block", "white"});
    scene.painter->setPixelScale(2);
    // Until the new pictures are made the old ones are drawn.
    scene.paint({sprite("block", 300, 600)});
    EXPECT_TRUE(near(scene.at(305, 600), kRedPx));
    for (int i = 0; i < 10000 && scene.painter->prepareSome(2); ++i) SDL_Delay(1);
    EXPECT_EQ(scene.painter->stats().atlasScale, 2);
    EXPECT_EQ(scene.painter->stats().looksReady, scene.painter->stats().looksTotal);
    scene.paint({sprite("block", 300, 600)});
    EXPECT_TRUE(near(scene.at(305, 600), kRedPx));
    EXPECT_TRUE(near(scene.at(335, 600), kBluePx));
}

TEST(SdlPainter, PreparesTheNamedLooksAtOnceAndTheRestInTheBackground)
{
    Scene scene(300, 600);  // a density at which the looks are as quick to make as a preview
    scene.painter->prepare({"tile"});
    EXPECT_EQ(scene.painter->stats().looksReady, 1);
    int calls = 0;
    while (scene.painter->prepareSome(1) && calls < 10000) {
        ++calls;
        SDL_Delay(1);
    }
    EXPECT_EQ(scene.painter->stats().looksReady, scene.painter->stats().looksTotal);
    EXPECT_FALSE(scene.painter->prepareSome(1));
}

TEST(SdlPainter, ADenseScreenShowsPreparedLooksAtOnceAndSharpOnceMade)
{
    Scene scene(1200, 2400);  // twice the view's density
    scene.painter->prepare({"bigstrip", "tile"});
    SpriteCall s = sprite("bigstrip", 300, 600);
    s.frame = 1;
    scene.paint({s});
    EXPECT_TRUE(near(scene.at(600, 1200), kGreenPx));
    for (int i = 0; i < 10000 && scene.painter->prepareSome(8); ++i) SDL_Delay(1);
    EXPECT_EQ(scene.painter->stats().looksReady, scene.painter->stats().looksTotal);
    scene.paint({s});
    EXPECT_TRUE(near(scene.at(600, 1200), kGreenPx));
    EXPECT_TRUE(near(scene.at(307, 907), kGreenPx));  // sharp up to its edge
    EXPECT_TRUE(near(scene.at(600, 893), kBlackPx));
}

TEST(SdlPainter, PaintsTheVideoWithItsProgressAndCloseCross)
{
    Scene scene;
    scene.painter->paintVideo(0.5, 10);
    SDL_RenderFlush(scene.renderer);
    const Rgb done = scene.at(100, 1158), toGo = scene.at(500, 1158);
    EXPECT_GT(done.r, 200);
    EXPECT_GT(done.g, 150);
    EXPECT_LT(toGo.r, 80);
    EXPECT_TRUE(near(scene.at(548, 52), kWhitePx, 30));  // the middle of the cross
    EXPECT_TRUE(rt::sdl::videoCloseHit(548, 52));
    EXPECT_TRUE(rt::sdl::videoCloseHit(590, 10));
    EXPECT_FALSE(rt::sdl::videoCloseHit(300, 600));
    EXPECT_FALSE(rt::sdl::videoCloseHit(450, 52));
}

TEST(SdlPainter, TheVideoHoldsOneSceneAtATime)
{
    // Three large scenes, red, green and blue, shown in turn at the default pace of a
    // tenth of a frame per frame: each is given back when the next one comes.
    Scene scene;
    std::filesystem::copy_file(scene.dir.path() / "bigstrip.svg", scene.dir.path() / "adsim.svg");
    scene.looks.add(look("adsim", 300, 300, 150, 150, 3));
    scene.resize(600, 1200);
    const auto held = [&] { return scene.painter->stats().atlasTextures; };
    scene.painter->paintVideo(0, 0);
    const int one = held();
    const Rgb scenes[] = {kRedPx, kGreenPx, kBluePx};
    for (int k = 0; k < 7; ++k) {
        scene.painter->paintVideo(0, k * 10 + 5);
        SDL_RenderFlush(scene.renderer);
        EXPECT_EQ(held(), one) << "scene " << k;
        EXPECT_TRUE(near(scene.at(300, 300), scenes[k % 3])) << "scene " << k;
    }
}

TEST(SdlScreenshot, WritesA600By1200PngAndReportsAPathItCannotWrite)
{
    Scene scene;
    rt::sdl::Screenshotter shots(scene.looks, scene.dir.path(), *scene.fonts);
    const auto png = scene.dir.path() / "shot.png";
    SpriteCall turned = sprite("block", 300, 300);
    turned.angle = 45;
    turned.tint = 0x00FFFF;
    TextCall text;
    text.text = "Бонус получен! Ещё одна строка";
    text.font = "font011";
    text.x = 300;
    text.y = 700;
    text.halign = rt::HAlign::Center;
    text.width = 470;
    text.lineSpacing = 30;
    std::string error;
    ASSERT_TRUE(shots.save({BackgroundCall{"tile"}, turned, text, sprite("strip", 100, 900)}, 300, 600, png, &error))
        << error;
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 600);
    EXPECT_EQ(loaded->h, 1200);
    SDL_FreeSurface(loaded);

    EXPECT_FALSE(shots.save({}, 300, 600, scene.dir.path() / "no" / "such" / "folder" / "x.png", &error));
    EXPECT_NE(error.find("x.png"), std::string::npos);

    ASSERT_TRUE(rt::sdl::saveScreenshot({sprite("white", 300, 600)}, 300, 600, scene.looks, scene.dir.path(),
                                        *scene.fonts, png, &error))
        << error;
}
