/*
 * Sets up the shop's room and redraws the whole screen from the profile: info picks the
 * description, and the row tables give positions and counts. The buttons change those values
 * themselves, so nothing is passed back here.
 */
#include "shop/controlmagaz.hpp"

#include "core/outlined_text.hpp"
#include "shop/cena.hpp"
#include "shop/exit_button1.hpp"
#include "shop/info.hpp"
#include "shop/shop_tables.hpp"

#include <string>

namespace shop {

namespace {

// Creates a T only if the room has none, so a second call adds no duplicate.
template <class T>
void makeOnce(rt::Room& room, double px, double py)
{
    if (!room.exists<T>()) room.create<T>(px, py, -2);
}

}  // namespace

void controlmagaz::create()
{
    // Puts description 0 on show; a press on cena1 to cena3 also returns to it.
    g().info = 0;
    rt::Room& r = room();
    makeOnce<info1>(r, kInfoX, kRowY[1]);
    makeOnce<info2>(r, kInfoX, kRowY[2]);
    makeOnce<info3>(r, kInfoX, kRowY[3]);
    makeOnce<info4>(r, kInfoX, kRowY[4]);
    makeOnce<cena1>(r, kPriceX, kRowY[1]);
    makeOnce<cena2>(r, kPriceX, kRowY[2]);
    makeOnce<cena3>(r, kPriceX, kRowY[3]);
    makeOnce<cena4>(r, kPriceX, kRowY[4]);
    makeOnce<exit_button1>(r, kExitX, kExitY);
}

void controlmagaz::draw(rt::Canvas& c)
{
    c.sprite("sprfonmagaz", 0, viewX(), viewY());
    c.sprite("sprramka3", 0, kBalanceX, kBalanceY);
    for (int n = 1; n <= kRows; ++n) c.sprite("shopbonus" + std::to_string(n), 0, kIconX, kRowY[n]);

    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    c.setFont("font01");
    core::draw_text_ol(c, kBalanceX, kBalanceY, g().kolvokriptonit, core::kCounterColour, core::kBlack);

    c.setFont("font4");
    for (int n = 0; n < static_cast<int>(kDescriptions.size()); ++n)
        if (g().info == n)
            core::draw_text_ol1(c, kDescriptionX, kDescriptionY, kDescriptions[n], core::kWhite, core::kBlack);

    c.setFont("font5");
    // Stops one short of the icons' loop, so the last row shows no count.
    for (int n = 1; n < kRows; ++n)
        core::draw_text_ol(c, kCountX, kRowY[n], g().*kShopRows[n].count, core::kCounterColour, core::kBlack);
}

}  // namespace shop
