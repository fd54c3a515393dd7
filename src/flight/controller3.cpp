#include "flight/controller3.hpp"

#include "core/outlined_text.hpp"
#include "flight/button_menu.hpp"
#include "flight/button_pereigrat.hpp"
#include "flight/nextlvl.hpp"
#include "flight/planets.hpp"
#include "flight/yellowstar.hpp"

#include <algorithm>
#include <array>

namespace flight {

namespace {

constexpr int kButtonsAfter = 150;
constexpr int kStarEvery = 20;

// From the controller's position: the stars leave from just below the hit points they
// are made of, 70 px left of and 30 px below that figure, above the arch of slots.
constexpr rt::Point kLaunch{100, 220};
constexpr rt::Point kLeftFrame{140, 190};
constexpr rt::Point kRightFrame{440, 190};
// Within a frame: the sign on its left, the figure in the rest.
constexpr double kSignDx = -62;
constexpr double kFigureDx = 30;

// From the view centre.
constexpr double kPlanetDy = 135;
constexpr double kPlateDy = 345;
constexpr double kButtonsDy = 480;
constexpr double kButtonsDx = 180;
// The strip's five slot centres lie on the five star targets from here.
constexpr rt::Point kStarStrip{300, 440};

// No next level after the last planet of a galaxy, nor after the last planet of all.
constexpr std::array<double, 6> kNoNextLevel{5, 10, 15, 16, 20, 25};

}  // namespace

void controller3::create()
{
    depth = -3;
    // The backdrop's animation runs on the controller's own look.
    setLook("vid1");
    setTimer(0, kButtonsAfter);
    g().star = g().hp1;
    g().star2 = 0;
    if (g().star > 0) setTimer(1, kStarEvery);
}

void controller3::timer(int index)
{
    if (index == 1) {
        make<yellowstar>(x + kLaunch.x, y + kLaunch.y, -4);
        g().star -= 1;
        g().star2 += 1;
        if (g().star > 0) setTimer(1, kStarEvery);
    } else if (index == 0) {
        const double row = viewY() + kButtonsDy;
        if (!exists<button_menu>()) make<button_menu>(viewX() - kButtonsDx, row, -6);
        const bool last = std::find(kNoNextLevel.begin(), kNoNextLevel.end(), g().lvl) != kNoNextLevel.end();
        if (!last && !exists<nextlvl>()) make<nextlvl>(viewX(), row, -6);
        if (!exists<button_pereigrat>()) make<button_pereigrat>(viewX() + kButtonsDx, row, -6);
    }
}

void controller3::draw(rt::Canvas& c)
{
    c.sprite("vid1", frameIndex, viewX(), viewY());
    c.sprite("sprwin", 0, viewX(), viewY());

    const rt::Point left{x + kLeftFrame.x, y + kLeftFrame.y};
    const rt::Point right{x + kRightFrame.x, y + kRightFrame.y};
    const double plateY = viewY() + kPlateDy;
    c.sprite("sprramka1", 0, left.x, left.y);
    c.sprite("sprramka2", 0, right.x, right.y);
    c.sprite("znakapteki", 0, left.x + kSignDx, left.y);
    c.sprite("znakkriptonit1", 0, right.x + kSignDx, right.y);
    c.sprite("tablo1spr", 0, viewX(), plateY);

    c.setFont("font01");
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    core::draw_text_ol(c, left.x + kFigureDx, left.y, g().hp1, core::kWhite, core::kBlack);
    core::draw_text_ol(c, right.x + kFigureDx, right.y, g().schet, core::kWhite, core::kBlack);

    if (const Planet* p = planet(g().lvl)) {
        c.sprite(p->bigPicture, 0, viewX(), viewY() + kPlanetDy);
        c.sprite("sprblackstars", 0, kStarStrip.x, kStarStrip.y);
        core::draw_text_ol(c, viewX(), plateY, p->name, core::kWhite, core::kBlack);
    }
}

}  // namespace flight
