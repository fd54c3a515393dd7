/*
 * Creates the spin, exit and try buttons where the room lacks them, then draws from the profile:
 * the balance as it stands, and the prize line while rezult is 1, which objRuletka sets when it
 * pays out.
 */
#include "shop/controlrulet.hpp"

#include "core/outlined_text.hpp"
#include "shop/buttonpopitka.hpp"
#include "shop/exit_button1.hpp"
#include "shop/gorulet.hpp"
#include "shop/roulette_layout.hpp"

namespace shop {

void controlrulet::create()
{
    // The stand's lights run on the controller's own look.
    setLook("ruletka1");
    if (!exists<gorulet>()) make<gorulet>(kWheelX, kWheelY, -2);
    if (!exists<exit_button1>()) make<exit_button1>(kRouletteExitX, kRouletteExitY, -2);
    if (!exists<buttonpopitka>()) make<buttonpopitka>(kTryX, kTryY, -2);
}

void controlrulet::draw(rt::Canvas& c)
{
    // Drawn at the wheel's place rather than the controller's, stepping with the look set in
    // create().
    c.sprite("ruletka1", frameIndex, kWheelX, kWheelY);
    c.sprite("sprramka1", 0, kRouletteBalanceX, kRouletteBalanceY);
    c.sprite("znakkriptonit", 0, kRouletteSignX, kRouletteBalanceY);
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    c.setFont("font01");
    core::draw_text_ol(c, kRouletteBalanceX + 30, kRouletteBalanceY, g().kolvokriptonit, core::kCounterColour,
                       core::kBlack);
    if (g().rezult == 1)
        core::draw_text_ol111(c, kWheelX, kPrizeLineY, "Бонус получен!", core::kCounterColour, core::kBlack);
}

}  // namespace shop
