#include "shop/gorulet.hpp"

#include "shop/objRuletka.hpp"

namespace shop {

void gorulet::create()
{
    depth = -2;
    krut = 1;
    g().kruti = 0;
    showState();
}

void gorulet::showState()
{
    if (g().kruti == 0)
        setLook("ruletka3");
    else
        setLook(touch().held ? "ruletka2_1" : "ruletka2");
}

void gorulet::frame()
{
    krut = g().oborot > 0 ? 0 : 1;
    showState();
}

void gorulet::press()
{
    if (g().kruti != 1 || krut != 1) return;
    if (objRuletka* wheel = find<objRuletka>()) wheel->angle = 0;
}

void gorulet::release()
{
    core::Profile& p = g();
    if (p.kruti != 1 || krut != 1) return;
    p.kruti = 0;
    p.rulpop = 0;
    // Two and three-quarter turns, then k twelfths: the wheel stops with prize k under the marker.
    const int k = random().pick({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    p.oborot = 990 + 30 * k;
    p.povorot = 1;
    p.itog = 1;
}

}  // namespace shop
