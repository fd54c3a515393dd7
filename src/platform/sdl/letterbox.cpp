#include "platform/sdl/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace rt::sdl {

namespace {
constexpr double kViewW = 600, kViewH = 1200;
}

Letterbox Letterbox::fit(int outputWidth, int outputHeight)
{
    Letterbox box;
    const int ow = std::max(outputWidth, 1), oh = std::max(outputHeight, 1);
    box.scale = std::min(ow / kViewW, oh / kViewH);
    box.w = std::max(1, static_cast<int>(std::lround(kViewW * box.scale)));
    box.h = std::max(1, static_cast<int>(std::lround(kViewH * box.scale)));
    box.x = (ow - box.w) / 2;
    box.y = (oh - box.h) / 2;
    return box;
}

PointerInput Letterbox::toView(double px, double py, bool down) const
{
    PointerInput p;
    p.down = down;
    p.x = std::clamp((px - x) * kViewW / w, 0.0, kViewW);
    p.y = std::clamp((py - y) * kViewH / h, 0.0, kViewH);
    return p;
}

}  // namespace rt::sdl
