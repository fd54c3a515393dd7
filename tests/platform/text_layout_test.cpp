// Wrapping and placing texts, with a font of fixed 10-pixel letters.
#include "platform/draw/text_layout.hpp"

#include <gtest/gtest.h>

namespace {

class FixedFont final : public rt::FontMetrics {
public:
    double width(std::string_view, std::string_view text) const override
    {
        double letters = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++letters;  // one per UTF-8 character
        return letters * 10;
    }
    double lineHeight(std::string_view) const override { return 20; }
};

TEST(TextLayout, WrapsAtLineBreaksAndBeforeOverflowingWords)
{
    const FixedFont f;
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 50, {""}},
        {"12345", 50, {"12345"}},
        {"123456789", 50, {"123456789"}},  // an over-wide word stands alone, unsplit
        {"ab cd", 50, {"ab cd"}},          // exactly the width fits
        {"ab cde", 50, {"ab", "cde"}},
        {"галактика андромеда", 50, {"галактика", "андромеда"}},
        {"a\nb c", 480, {"a", "b c"}},
        {"one two three", -1, {"one two three"}},
        {"long word here\nx", 90, {"long word", "here", "x"}},
        // A trailing space neither opens a line of its own nor widens the last one.
        {"ab cd ", 50, {"ab cd"}},
        {"ab  cd", 60, {"ab  cd"}},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::wrapText(f, "f", c.text, c.width), c.lines) << c.text;
}

TEST(TextLayout, CentresALineWithoutItsTrailingSpaces)
{
    const FixedFont f;
    rt::TextCall call;
    call.text = "ab cd  ";
    call.x = 300;
    call.halign = rt::HAlign::Center;
    for (double width : {-1.0, 480.0}) {
        call.width = width;
        const auto lines = rt::layoutText(f, call);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_DOUBLE_EQ(lines[0].x, 275) << width;
        EXPECT_DOUBLE_EQ(lines[0].width, 50) << width;
    }
}

TEST(TextLayout, PlacesTheBlockByItsAlignment)
{
    const FixedFont f;
    rt::TextCall call;
    call.text = "ab cd";
    call.x = 300;
    call.y = 100;
    call.lineSpacing = 35;
    call.width = 30;
    call.halign = rt::HAlign::Center;
    call.valign = rt::VAlign::Middle;
    const auto lines = rt::layoutText(f, call);
    ASSERT_EQ(lines.size(), 2u);
    // Two lines 35 apart, the block (35 + 20 high) centred on the anchor.
    EXPECT_DOUBLE_EQ(lines[0].y, 100 - 27.5);
    EXPECT_DOUBLE_EQ(lines[1].y, 100 - 27.5 + 35);
    EXPECT_DOUBLE_EQ(lines[0].x, 290);
    call.halign = rt::HAlign::Right;
    call.valign = rt::VAlign::Bottom;
    const auto right = rt::layoutText(f, call);
    EXPECT_DOUBLE_EQ(right[1].x, 280);
    EXPECT_DOUBLE_EQ(right[1].y + 20, 100);
}

}  // namespace
