#include "platform/draw/canvas.hpp"

namespace rt {

void Canvas::textExt(double x, double y, std::string_view text, double lineSpacing, double width)
{
    if (text.empty()) return;
    calls_.emplace_back(TextCall{std::string(text), x, y, font_, halign_, valign_, colour_, alpha_, lineSpacing, width});
}

void Canvas::rect(double x1, double y1, double x2, double y2, bool outline)
{
    calls_.emplace_back(RectCall{x1, y1, x2, y2, colour_, alpha_, outline});
}

}  // namespace rt
