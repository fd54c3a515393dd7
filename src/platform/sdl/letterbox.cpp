/*
 * Fits the view into an output and maps pointer positions back through the resulting box; in the
 * browser build the margins are shared state, so a change shows only in boxes fitted afterwards.
 */
#include "platform/sdl/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace rt::sdl {

namespace {
constexpr double kViewW = 600, kViewH = 1200;
#if defined(__EMSCRIPTEN__)
double marginTop = 0, marginRight = 0, marginBottom = 0, marginLeft = 0;
#endif
}  // namespace

#if defined(__EMSCRIPTEN__)
void Letterbox::setSafeMargins(double top, double right, double bottom, double left)
{
    // NaN and infinity have no int value for fit() to cast to, so they count as no margin, as
    // negatives do.
    const auto sane = [](double v) { return std::isfinite(v) ? std::max(v, 0.0) : 0.0; };
    marginTop = sane(top);
    marginRight = sane(right);
    marginBottom = sane(bottom);
    marginLeft = sane(left);
}
#endif

Letterbox Letterbox::fit(int outputWidth, int outputHeight)
{
    Letterbox box;
    int x0 = 0, y0 = 0, ow = std::max(outputWidth, 1), oh = std::max(outputHeight, 1);
#if defined(__EMSCRIPTEN__)
    // Margins that would leave less than half the output are not taken.
    const int l = static_cast<int>(marginLeft), r = static_cast<int>(marginRight);
    const int t = static_cast<int>(marginTop), b = static_cast<int>(marginBottom);
    // One pair too large drops all four margins.
    if (l + r < ow / 2 && t + b < oh / 2) {
        x0 = l;
        y0 = t;
        ow -= l + r;
        oh -= t + b;
    }
#endif
    // 1080 x 1920 without margins: min(1.8, 1.6) = 1.6, giving a 960 x 1920 box at x = 60, y = 0.
    box.scale = std::min(ow / kViewW, oh / kViewH);
    box.w = std::max(1, static_cast<int>(std::lround(kViewW * box.scale)));
    box.h = std::max(1, static_cast<int>(std::lround(kViewH * box.scale)));
    box.x = x0 + (ow - box.w) / 2;
    box.y = y0 + (oh - box.h) / 2;
    return box;
}

PointerInput Letterbox::toView(double px, double py, bool down) const
{
    PointerInput p;
    p.down = down;
    // Dividing by the rounded w, not scale, maps the box's right edge to exactly 600.
    p.x = std::clamp((px - x) * kViewW / w, 0.0, kViewW);
    p.y = std::clamp((py - y) * kViewH / h, 0.0, kViewH);
    return p;
}

}  // namespace rt::sdl
