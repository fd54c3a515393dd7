/*
 * Moves to the view centre each frame, following the camera.
 */
#include "flight/gameover.hpp"

namespace flight {

void gameover::create()
{
    depth = -5;
    setLook("gameover_spr");
}

void gameover::frame()
{
    x = viewX();
    y = viewY();
}

}  // namespace flight
