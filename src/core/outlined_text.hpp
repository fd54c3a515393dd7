// Texts with a one-pixel outline that stay readable over the space backgrounds, and the
// rule by which every number on screen becomes text.
#pragma once
#include "platform/draw/canvas.hpp"

#include <string>
#include <string_view>

namespace core {

// Whole numbers without decimals, every other number with two.
std::string numberText(double value);

// The text of a number shown frame after frame (between a fixed beginning and end), made
// again only when the number changes, and shared with the draw calls that list it.
class NumberText {
public:
    explicit NumberText(std::string prefix = {}, std::string suffix = {})
        : prefix_(std::move(prefix)), suffix_(std::move(suffix))
    {
    }
    const rt::Text& operator()(double value);

private:
    std::string prefix_, suffix_;
    double value_ = 0;
    bool made_ = false;
    rt::Text text_;
};

// Each draws the text four times in the outline colour, one pixel left, right, up and
// down, then once in the text colour, wrapped by its line spacing and width; the
// drawing colour is restored and the alpha set to 1 afterwards.
void draw_text_ol(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline);
void draw_text_ol1(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline);
void draw_text_ol12(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline);
// These two set their font (font41, font011) and leave it set.
void draw_text_ol11(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline);
void draw_text_ol111(rt::Canvas& c, double x, double y, rt::Text text, rt::Colour colour, rt::Colour outline);

inline void draw_text_ol(rt::Canvas& c, double x, double y, double number, rt::Colour colour, rt::Colour outline)
{
    draw_text_ol(c, x, y, numberText(number), colour, outline);
}
inline void draw_text_ol1(rt::Canvas& c, double x, double y, double number, rt::Colour colour, rt::Colour outline)
{
    draw_text_ol1(c, x, y, numberText(number), colour, outline);
}

// Colours the game names.
inline constexpr rt::Colour kYellow = 65535;
inline constexpr rt::Colour kRed = 255;
inline constexpr rt::Colour kGreen = 65280;
inline constexpr rt::Colour kBlue = 16711680;
inline constexpr rt::Colour kWhite = 16777215;
inline constexpr rt::Colour kBlack = 0;
inline constexpr rt::Colour kCounterColour = 16382624;  // (160, 250, 249): menu, shop and roulette counters

}  // namespace core
