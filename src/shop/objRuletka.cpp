/*
 * Runs the spin that gorulet starts by filling the profile's oborot with the degrees to turn:
 * frame() moves them into angle, slower as they run out, then sets timer 0, which pays the prize
 * and sets rezult.
 */
#include "shop/objRuletka.hpp"

#include "shop/buttonpopitka.hpp"
#include "shop/roulette_layout.hpp"
#include "shop/shop_tables.hpp"

namespace shop {

namespace {

struct Band {
    double above, below, step;
};
// Every step is 15 over a power of two, so a spin's sums stay exact.
constexpr Band kBands[] = {
    {1000, 1e300, 15}, {300, 700, 7.5}, {150, 299, 3.75}, {60, 149, 1.875}, {30, 59, 0.9375}, {10, 29, 0.46875},
};

// The marker stands above the wheel's top edge.
constexpr double kMarkerDy = -262;

}  // namespace

double wheelStep(double remaining, double previous)
{
    for (const Band& b : kBands)
        if (remaining > b.above && remaining < b.below) return b.step;
    return previous;
}

void objRuletka::create()
{
    setLook("objRuletka");
    g().oborot = 0;
    itog = 0;
    g().itog = 0;
    g().povorot = 0;
    oborot = 0;
    g().rezult = 0;
    angle = 0;
}

void objRuletka::frame()
{
    core::Profile& p = g();
    x = kWheelX;
    y = kWheelY;
    oborot = wheelStep(p.oborot, oborot);
    if (p.oborot > 0 && p.povorot == 1) {
        angle -= oborot;
        p.oborot -= oborot;
    }
    if (p.oborot == 0 && p.itog == 1) {
        p.itog = 0;
        // From angle 0, prize 2 turns 1050 degrees in all, and (1050 - 990) / 30 gives 2 back.
        itog = (-angle - 990) / 30;
        setTimer(0, kPrizeDelay);
    }
    if (exists<buttonpopitka>()) p.rezult = 0;
}

void objRuletka::timer(int index)
{
    if (index != 0) return;
    for (int k = 1; k < static_cast<int>(kPrizes.size()); ++k)
        if (itog == k) g().*kPrizes[k].what += kPrizes[k].amount;
    g().rezult = 1;
}

void objRuletka::draw(rt::Canvas& c)
{
    drawSelf(c);
    c.sprite("ruletkastrelka", 0, x, y + kMarkerDy);
}

}  // namespace shop
