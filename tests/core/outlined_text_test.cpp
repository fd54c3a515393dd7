// The outlined texts: four outline copies then the text, the drawing state they leave,
// and numbers as text.
#include "app/fonts.hpp"
#include "core/outlined_text.hpp"
#include "platform/draw/text_layout.hpp"
#include "platform/sdl/backend.hpp"

#include <gtest/gtest.h>

namespace {

// Draws outlined texts on a recording canvas and checks the calls it kept, without a window. This
// helper filters the text calls out in drawing order, so the outline copies come first and the
// text itself is last. The layout test passes that last call to the real fonts to see how the text
// breaks into lines, and the number test checks the conversion to text on its own.
std::vector<rt::TextCall> texts(const rt::Canvas& c)
{
    std::vector<rt::TextCall> out;
    for (const auto& call : c.calls())
        if (const auto* t = std::get_if<rt::TextCall>(&call)) out.push_back(*t);
    return out;
}

TEST(OutlinedText, DrawsFourOutlineCopiesThenTheTextAndRestoresTheState)
{
    struct Op {
        const char* name;
        void (*draw)(rt::Canvas&, double, double, rt::Text, rt::Colour, rt::Colour);
        double spacing, width;
        // Null means that the caller's font4 must still be in use.
        const char* font;  // the font it sets, or null
    };
    const Op ops[] = {
        {"draw_text_ol", core::draw_text_ol, 35, 50, nullptr},
        {"draw_text_ol1", core::draw_text_ol1, 30, 480, nullptr},
        {"draw_text_ol12", core::draw_text_ol12, 40, 480, nullptr},
        {"draw_text_ol11", core::draw_text_ol11, 30, 470, "font41"},
        {"draw_text_ol111", core::draw_text_ol111, 30, 470, "font011"},
    };
    for (const Op& op : ops) {
        rt::Canvas c;
        c.setFont("font4");
        c.setColour(core::kYellow);
        c.setAlpha(0.5);
        c.setHAlign(rt::HAlign::Center);
        op.draw(c, 100, 200, "Привет", core::kWhite, core::kBlack);
        const auto t = texts(c);
        ASSERT_EQ(t.size(), 5u) << op.name;
        // Around 100, 200 the copies sit one unit to either side in x, then one to either side in
        // y. The fifth call is at the point itself and, drawn last, covers them.
        const double xs[] = {99, 101, 100, 100, 100}, ys[] = {200, 200, 199, 201, 200};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(t[i].x, xs[i]) << op.name << " " << i;
            EXPECT_EQ(t[i].y, ys[i]) << op.name << " " << i;
            EXPECT_EQ(t[i].colour, i < 4 ? core::kBlack : core::kWhite) << op.name;
            EXPECT_EQ(t[i].alpha, 0.5) << op.name;  // every copy at the caller's alpha
            EXPECT_EQ(t[i].lineSpacing, op.spacing) << op.name;
            EXPECT_EQ(t[i].width, op.width) << op.name;
            EXPECT_EQ(t[i].font, op.font ? op.font : "font4") << op.name;
            EXPECT_EQ(t[i].halign, rt::HAlign::Center) << op.name;
        }
        EXPECT_EQ(c.colour(), core::kYellow) << op.name;
        // Alpha ends at 1, not at the caller's 0.5, while the colour does come back. A caller that
        // goes on drawing half transparent has to set its alpha again.
        EXPECT_EQ(c.alpha(), 1) << op.name;
        // A font set by the function stays set afterwards.
        EXPECT_EQ(c.font(), op.font ? op.font : "font4") << op.name;
    }
}

TEST(OutlinedText, AnEmptyTextDrawsNothing)
{
    rt::Canvas c;
    core::draw_text_ol(c, 0, 0, "", core::kWhite, core::kBlack);
    EXPECT_TRUE(c.calls().empty());
}

TEST(OutlinedText, NumbersAreWholeWithoutDecimalsElseWithTwo)
{
    // Negative zero must lose its sign, 0.126 is rounded up to 0.13, and 1e9 is written out
    // without an exponent.
    const std::pair<double, const char*> cases[] = {{7, "7"},         {12.5, "12.50"}, {84.5, "84.50"}, {84, "84"},
                                                    {0, "0"},         {-0.0, "0"},     {-3, "-3"},      {0.126, "0.13"},
                                                    {5000, "5000"}, {1e9, "1000000000"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(core::numberText(v), text) << v;
}

TEST(OutlinedText, ATwoWordNameTakesTwoLinesInTheGamesFont)
{
    std::string error;
    ASSERT_TRUE(rt::sdl::initHeadless(&error)) << error;
    auto fonts = rt::sdl::TtfFonts::open(app::fontSpecs(), &error);
    ASSERT_TRUE(fonts) << error;
    rt::Canvas c;
    c.setFont("font01");
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    core::draw_text_ol(c, 300, 100, "Млечный путь", core::kWhite, core::kBlack);
    // back() is the text itself, drawn at exactly 300; the outline copies before it are shifted.
    const auto lines = rt::layoutText(*fonts, texts(c).back());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Млечный");
    EXPECT_EQ(lines[1].text, "путь");
    // The distance between lines is the 35 that draw_text_ol passes as its spacing.
    EXPECT_EQ(lines[1].y - lines[0].y, 35);
    // With centred text a line's x is its left edge, so half its width is added to get back to
    // 300.
    EXPECT_NEAR(lines[0].x + lines[0].width / 2, 300, 1e-9);
    // A number of any length stays on one line.
    rt::Canvas n;
    n.setFont("font01");
    core::draw_text_ol(n, 0, 0, 123456789.0, core::kWhite, core::kBlack);
    EXPECT_EQ(rt::layoutText(*fonts, texts(n).back()).size(), 1u);
}

}  // namespace
