/*
 * Fills the caller's kind registry with the shop's and the roulette's classes, each under a string
 * equal to its class name. Nothing is created here.
 */
#include "shop/shop_kinds.hpp"

#include "shop/bonusbutton.hpp"
#include "shop/buttonpopitka.hpp"
#include "shop/cena.hpp"
#include "shop/controlmagaz.hpp"
#include "shop/controlrulet.hpp"
#include "shop/exit_button1.hpp"
#include "shop/gorulet.hpp"
#include "shop/info.hpp"
#include "shop/objRuletka.hpp"

namespace shop {

void registerKinds(rt::KindRegistry& k)
{
    // The numbered info and cena classes have no include of their own name; they come in through
    // the headers above, as controlbonus does.
    k.add<controlmagaz>("controlmagaz");
    k.add<info1>("info1");
    k.add<info2>("info2");
    k.add<info3>("info3");
    k.add<info4>("info4");
    k.add<cena1>("cena1");
    k.add<cena2>("cena2");
    k.add<cena3>("cena3");
    k.add<cena4>("cena4");
    k.add<exit_button1>("exit_button1");

    k.add<bonusbutton>("bonusbutton");
    k.add<controlbonus>("controlbonus");
    k.add<controlrulet>("controlrulet");
    k.add<objRuletka>("objRuletka");
    k.add<gorulet>("gorulet");
    k.add<buttonpopitka>("buttonpopitka");
}

}  // namespace shop
