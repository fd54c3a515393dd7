#include "tutorial/controllerobuchenie.hpp"

#include "flight/bon.hpp"
#include "flight/dira.hpp"
#include "flight/flight_tables.hpp"
#include "flight/hud.hpp"
#include "flight/korabl.hpp"
#include "tutorial/astronavt1.hpp"
#include "tutorial/bon1obuch.hpp"
#include "tutorial/shit1.hpp"

#include <string>

namespace tutorial {

namespace {

// The buttons are made below the view; each moves to its place in its first frame.
constexpr double kMadeX = 300, kMadeY = 1585;

}  // namespace

void controllerobuchenie::create()
{
    room().background = std::string(flight::kBackgrounds[random().below(flight::kBackgrounds.size())]);
    g().schet = 0;
    makeBonusButtons();
    make<flight::korabl>(flight::kShipX, kShipY, -2);
}

void controllerobuchenie::makeBonusButtons()
{
    if (!exists<bon1obuch>()) make<bon1obuch>(kMadeX, kMadeY, -4);
    // The tutorial's stock holds no explosion and no slow-down: their buttons show
    // themselves unavailable rather than offer a press that does nothing.
    if (!exists<flight::bon2>()) make<flight::bon2>(kMadeX, kMadeY, -4)->setLook(flight::kBonusButtons[2].disabledLook);
    if (!exists<flight::bon3>()) make<flight::bon3>(kMadeX, kMadeY, -4)->setLook(flight::kBonusButtons[3].disabledLook);
}

void controllerobuchenie::frame()
{
    const astronavt1* a = find<astronavt1>();
    if (a && a->hp > 0) makeBonusButtons();
}

void controllerobuchenie::draw(rt::Canvas& canvas)
{
    flight::Hud hud;
    hud.astronaut = find<astronavt1>();
    hud.ship = find<flight::korabl>();
    hud.hole = find<flight::dira>();
    hud.shield = find<shit1>();
    flight::drawHud(canvas, viewX(), viewY(), hud, hudTexts_, g());
}

}  // namespace tutorial
