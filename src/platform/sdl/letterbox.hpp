// Where the 600 x 1200 view lies in an output of any size: as large as fits, centred,
// with black bars on the two remaining sides.
#pragma once
#include "platform/runtime/touch.hpp"

namespace rt::sdl {

struct Letterbox {
    double scale = 1;  // output pixels per view pixel
    int x = 0, y = 0;  // the view's top-left corner in output pixels
    int w = 600, h = 1200;

    static Letterbox fit(int outputWidth, int outputHeight);
#if defined(__EMSCRIPTEN__)
    // A browser page's canvas covers the whole screen, notch and home bar included: the
    // view is fitted inside what these margins (output pixels) leave, and the screen's
    // backdrop is continued around it.
    static void setSafeMargins(double top, double right, double bottom, double left);
#endif
    // An output pixel as view coordinates, kept inside the view.
    PointerInput toView(double px, double py, bool down) const;
};

}  // namespace rt::sdl
