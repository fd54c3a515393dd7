/*
 * Starts motionless and adds no frame handler that would move it.
 */
#include "flight/korabl.hpp"

namespace flight {

void korabl::create()
{
    speed = 0;
    depth = 2;
    setLook("korabl");
}

}  // namespace flight
