// The pointer as the game sees it: one finger or the mouse.
#pragma once
#include <cmath>

namespace rt {

// What the input side hands the runtime for one frame, in view coordinates (0..600, 0..1200).
struct PointerInput {
    bool down = false;
    double x = 0, y = 0;
};

// The pointer to a sixteenth of a view pixel, far finer than any screen's: the window
// and the browser give the game their pointer so, and a run's record then keeps each
// place in a byte or two instead of a whole double.
inline PointerInput onSixteenths(PointerInput p)
{
    p.x = std::round(p.x * 16) / 16;
    p.y = std::round(p.y * 16) / 16;
    return p;
}

struct Touch {
    bool pressed = false;   // went down in this frame
    bool held = false;
    bool released = false;  // went up in this frame
    double x = 0, y = 0;    // room coordinates; the last touched point once lifted
    double viewX = 0, viewY = 0;
};

}  // namespace rt
