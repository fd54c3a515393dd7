#include "platform/draw/canvas.hpp"

namespace rt {

namespace {

template <class T>
void listText(std::vector<DrawCall>& calls, double x, double y, T&& text, const std::string& font, HAlign halign,
              VAlign valign, Colour colour, double alpha, double lineSpacing, double width)
{
    if (text.empty()) return;
        // Made in its place in the list, never moved there, where the compiler can make an
        // aggregate from parentheses (the browser build's clang cannot yet).
#if defined(__cpp_aggregate_paren_init)
    calls.emplace_back(std::in_place_type<TextCall>, std::forward<T>(text), x, y, font, halign, valign, colour, alpha,
                       lineSpacing, width);
#else
    calls.emplace_back(TextCall{std::forward<T>(text), x, y, font, halign, valign, colour, alpha, lineSpacing, width});
#endif
}

}  // namespace

void Canvas::textExt(double x, double y, const Text& text, double lineSpacing, double width)
{
    listText(calls_, x, y, text, font_, halign_, valign_, colour_, alpha_, lineSpacing, width);
}

void Canvas::textExt(double x, double y, Text&& text, double lineSpacing, double width)
{
    listText(calls_, x, y, std::move(text), font_, halign_, valign_, colour_, alpha_, lineSpacing, width);
}

void Canvas::rect(double x1, double y1, double x2, double y2, bool outline)
{
    calls_.emplace_back(RectCall{x1, y1, x2, y2, colour_, alpha_, outline});
}

}  // namespace rt
