/*
 * The button stays only while rulpop is exactly 5, so controlbonus brings higher counts down to
 * that value; the badge takes the button's position and is skipped without it.
 */
#include "shop/bonusbutton.hpp"

namespace shop {

void bonusbutton::create()
{
    setLook("bonusbutton");
    angle = 0;
}

void bonusbutton::frame()
{
    angle -= 1;
    if (g().rulpop != 5) destroy();
}

void bonusbutton::press()
{
    goTo("ruletkaroom");
}

void controlbonus::create()
{
    depth = -5;
    setLook("sprbonus");
    animSpeed = 0.3;
}

void controlbonus::frame()
{
    if (g().rulpop > 5) g().rulpop = 5;
}

void controlbonus::draw(rt::Canvas& c)
{
    if (const bonusbutton* button = find<bonusbutton>()) c.sprite("sprbonus", frameIndex, button->x, button->y);
}

}  // namespace shop
