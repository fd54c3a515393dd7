#include "core/outlined_text.hpp"

#include <cmath>
#include <cstdio>

namespace core {

std::string numberText(double value)
{
    char buf[64];
    if (!std::isfinite(value)) return "0";
    if (value == std::floor(value)) std::snprintf(buf, sizeof buf, "%.0f", value == 0 ? 0.0 : value);
    else std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

namespace {

void outlined(rt::Canvas& c, double x, double y, std::string_view text, rt::Colour colour, rt::Colour outline,
              double spacing, double width)
{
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

void draw_text_ol(rt::Canvas& c, double x, double y, std::string_view text, rt::Colour colour, rt::Colour outline)
{
    outlined(c, x, y, text, colour, outline, 35, 50);
}

void draw_text_ol1(rt::Canvas& c, double x, double y, std::string_view text, rt::Colour colour, rt::Colour outline)
{
    outlined(c, x, y, text, colour, outline, 30, 480);
}

void draw_text_ol12(rt::Canvas& c, double x, double y, std::string_view text, rt::Colour colour, rt::Colour outline)
{
    outlined(c, x, y, text, colour, outline, 40, 480);
}

void draw_text_ol11(rt::Canvas& c, double x, double y, std::string_view text, rt::Colour colour, rt::Colour outline)
{
    c.setFont("font41");
    outlined(c, x, y, text, colour, outline, 30, 470);
}

void draw_text_ol111(rt::Canvas& c, double x, double y, std::string_view text, rt::Colour colour,
                     rt::Colour outline)
{
    c.setFont("font011");
    outlined(c, x, y, text, colour, outline, 30, 470);
}

}  // namespace core
