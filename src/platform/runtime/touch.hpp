// The pointer as the game sees it: one finger or the mouse.
#pragma once

namespace rt {

// What the input side hands the runtime for one frame, in view coordinates (0..600, 0..1200).
struct PointerInput {
    bool down = false;
    double x = 0, y = 0;
};

struct Touch {
    bool pressed = false;   // went down in this frame
    bool held = false;
    bool released = false;  // went up in this frame
    double x = 0, y = 0;    // room coordinates; the last touched point once lifted
    double viewX = 0, viewY = 0;
};

}  // namespace rt
