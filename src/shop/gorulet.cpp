#include "shop/gorulet.hpp"

#include "core/outlined_text.hpp"
#include "shop/objRuletka.hpp"
#include "shop/roulette_layout.hpp"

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
    if (hintLeft_ > 0 && g().kruti == 0) --hintLeft_;
    if (g().kruti != 0) hintLeft_ = 0;
}

void gorulet::draw(rt::Canvas& c)
{
    drawSelf(c);
    if (hintLeft_ == 0) return;
    // It pulses twice a second, in the font and colour of the prize line.
    const int phase = hintLeft_ % 30;
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    c.setAlpha(0.45 + 0.55 * (phase < 15 ? phase : 30 - phase) / 15.0);
    core::draw_text_ol111(c, kWheelX, kHintY, kBuyHint, core::kCounterColour, core::kBlack);
}

void gorulet::press()
{
    if (g().kruti != 1 || krut != 1) return;
    if (objRuletka* wheel = find<objRuletka>()) wheel->angle = 0;
}

void gorulet::release()
{
    core::Profile& p = g();
    if (p.kruti == 0 && krut == 1) hintLeft_ = kHintFrames;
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
