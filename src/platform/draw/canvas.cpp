#include "platform/draw/canvas.hpp"

namespace rt {

void Canvas::textExt(double x, double y, Text text, double lineSpacing, double width)
{
    if (text.empty()) return;
    // Made in its place in the list, never moved there, where the compiler can make an
    // aggregate from parentheses (the browser build's clang cannot yet).
#if defined(__cpp_aggregate_paren_init)
    calls_.emplace_back(std::in_place_type<TextCall>, std::move(text), x, y, font_, halign_, valign_, colour_, alpha_,
                        lineSpacing, width);
#else
    calls_.emplace_back(TextCall{std::move(text), x, y, font_, halign_, valign_, colour_, alpha_, lineSpacing, width});
#endif
}

void Canvas::rect(double x1, double y1, double x2, double y2, bool outline)
{
    calls_.emplace_back(RectCall{x1, y1, x2, y2, colour_, alpha_, outline});
}

}  // namespace rt
