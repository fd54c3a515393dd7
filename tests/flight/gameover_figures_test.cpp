// The figures of a lost run, the campaign's three lines and the tournament's four, are
// written on the calm band at the top of the game-over picture, not over the broken
// helmet below it.
#include "app/fonts.hpp"
#include "platform/draw/text_layout.hpp"
#include "support/look_shapes.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

using nlohmann::json;

// Each mode is played until the run is lost, then one frame's draws are read back. The figures'
// text calls are laid out again with the real fonts, so the check covers the width and height of
// the glyph lines and not just the anchor points.
TEST(GameOverFigures, EveryLineOfTheLostRunStandsOnThePicturesCalmBand)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {"campaign", {"--start", "room0", "--set", "lvl=3", "--set", "obuchenie=1"}, 3},
        {"tournament", {"--start", "roomturnir", "--set", "turnir=1", "--set", "obuchenie=1"}, 4},
    };
    std::string error;
    ASSERT_TRUE(rt::sdl::initHeadless(&error)) << error;
    const auto fonts = rt::sdl::TtfFonts::open(app::fontSpecs(), &error);
    ASSERT_NE(fonts, nullptr) << error;
    // The limits come from the picture's own shape of this fill colour, so they follow the artwork
    // if it is redrawn.
    const testsupport::Box band = testsupport::pathBounds("gameover_spr", "#05081c");
    ASSERT_FALSE(band.empty());
    constexpr double kClear = 6;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // An empty save directory for each case keeps one run's saved counters out of the next.
        args.insert(args.end(), {"--save-dir", testsupport::freshDir().string()});
        // Nothing pressed: the black hole takes the astronaut well before this.
        const auto run = testsupport::play(args, "wait 400\ndraws\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const json& draws = run.draws().at(0)["draws"];
        const json* picture = nullptr;
        std::vector<const json*> figures;
        for (const json& d : draws) {
            if (d.value("look", "") == "gameover_spr") picture = &d;
            // Outlined text is drawn five times, four of them in colour 0; asking for 65535 keeps
            // the top copy alone, so each figure counts once.
            if (d["type"] == "text" && d["colour"] == 65535 && d.value("font", "") == "font01") {
                const std::string t = d["text"];
                for (const char* label : {"кликов: ", "секунд: ", "попыток: ", "счет: "})
                    if (t.rfind(label, 0) == 0) figures.push_back(&d);
            }
        }
        ASSERT_NE(picture, nullptr);
        // Without the exact count, a renamed label would drop its figure from the checks below
        // unnoticed.
        ASSERT_EQ(figures.size(), c.lines);
        // The picture stands centred on the view, so its pixels are view pixels.
        const double dx = (*picture)["x"].get<double>() - 300, dy = (*picture)["y"].get<double>() - 600;
        for (const json* f : figures) {
            rt::TextCall call;
            call.text = (*f)["text"].get<std::string>();
            // Takes out the camera's offset: with the picture at x 310, dx is 10 and a text at 330
            // is checked at 320.
            call.x = (*f)["x"].get<double>() - dx;
            call.y = (*f)["y"].get<double>() - dy;
            call.font = "font01";
            call.halign = (*f)["halign"] == "left" ? rt::HAlign::Left : rt::HAlign::Center;
            call.valign = (*f)["valign"] == "middle" ? rt::VAlign::Middle : rt::VAlign::Top;
            call.lineSpacing = (*f)["sep"].get<double>();
            call.width = (*f)["width"].get<double>();
            // One call may wrap into several lines, and each must fit.
            for (const rt::PlacedLine& l : rt::layoutText(*fonts, call)) {
                EXPECT_GE(l.y, band.top + kClear) << call.text;
                // A line's y is its top edge, so the font's line height is added to reach the
                // bottom.
                EXPECT_LE(l.y + fonts->lineHeight(call.font), band.bottom - kClear) << call.text;
                EXPECT_GE(l.x, band.left + kClear) << call.text;
                EXPECT_LE(l.x + l.width, band.right - kClear) << call.text;
            }
        }
    }
}
