#include "settings/buttoncolor.hpp"

#include "flight/flight_tables.hpp"

namespace settings {

void buttoncolor::create()
{
    smena = 1;
    setLook("buttoncolorspr");
    if (auto c = flight::flashColour(g().colorvsp)) tint = *c;
}

void buttoncolor::frame()
{
    // A number the table does not know leaves the tint as it was.
    if (auto c = flight::flashColour(g().colorvsp)) tint = *c;
}

void buttoncolor::release()
{
    if (smena != 1) return;
    double& n = g().colorvsp;
    // A number from a damaged save would otherwise lock the button for good.
    if (flight::flashColour(n))
        n = n == flight::kFlashColourCount ? 1 : n + 1;
    else
        n = 1;
    smena = 0;
    setTimer(0, kRest);
}

void buttoncolor::timer(int index)
{
    if (index == 0) smena = 1;
}

}  // namespace settings
