#include "core/outlined_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace core {

std::string numberText(double value)
{
    // to_chars, unlike printf, ignores the process's locale: a Russian numeric
    // locale would write 123,46, on screen and in the score sent to the server.
    char buf[400];
    if (!std::isfinite(value)) return "0";
    const bool whole = value == std::floor(value);
    if (value == 0) value = 0.0;
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, whole ? 0 : 2);
    return std::string(buf, r.ptr);
}

const rt::Text& NumberText::operator()(double value)
{
    // Bit for bit: -0 and 0, or two different not-a-numbers, may read differently.
    if (!made_ || std::memcmp(&value, &value_, sizeof value) != 0) {
        text_ = rt::Text::shared(prefix_ + numberText(value) + suffix_);
        value_ = value;
        made_ = true;
    }
    return text_;
}

namespace {

void outlined(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline, double spacing,
              double width)
{
    // The five calls share one text rather than copying it five times.
    if (!text.cheap()) text = rt::Text::shared(text.str());
    const rt::Colour remembered = c.colour();
    c.setColour(outline);
    c.textExt(x - 1, y, text, spacing, width);
    c.textExt(x + 1, y, text, spacing, width);
    c.textExt(x, y - 1, text, spacing, width);
    c.textExt(x, y + 1, text, spacing, width);
    c.setColour(colour);
    c.textExt(x, y, text, spacing, width);
    c.setColour(remembered);
    c.setAlpha(1);
}

}  // namespace

void draw_text_ol(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline)
{
    outlined(c, x, y, std::move(text), colour, outline, 35, 50);
}

void draw_text_ol1(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline)
{
    outlined(c, x, y, std::move(text), colour, outline, 30, 480);
}

void draw_text_ol12(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline)
{
    outlined(c, x, y, std::move(text), colour, outline, 40, 480);
}

void draw_text_ol11(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline)
{
    c.setFont("font41");
    outlined(c, x, y, std::move(text), colour, outline, 30, 470);
}

void draw_text_ol111(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline)
{
    c.setFont("font011");
    outlined(c, x, y, std::move(text), colour, outline, 30, 470);
}

}  // namespace core
