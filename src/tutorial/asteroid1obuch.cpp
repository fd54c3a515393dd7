/*
 * Sends the rock down 5 to 15 degrees off the vertical, between 255 and 285, never exactly at 270.
 */
#include "tutorial/asteroid1obuch.hpp"

namespace tutorial {

void asteroid1obuch::create()
{
    skor = 9;
    pickSpin();
    direction = 270 + random().pick({5.0, 10.0, 15.0, -5.0, -10.0, -15.0});
    setLook("vrag109");
}

}  // namespace tutorial
