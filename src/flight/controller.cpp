#include "flight/controller.hpp"

#include "core/outlined_text.hpp"
#include "flight/alarmL.hpp"
#include "flight/alarmR.hpp"
#include "flight/astronavt.hpp"
#include "flight/bon.hpp"
#include "flight/button_restart.hpp"
#include "flight/button_vozr1.hpp"
#include "flight/dira.hpp"
#include "flight/exit_button.hpp"
#include "flight/flight_tables.hpp"
#include "flight/gameover.hpp"
#include "flight/korabl.hpp"
#include "flight/shit.hpp"

#include <cmath>
#include <string>

namespace flight {

namespace {

// Where the HUD's lines stand, from the view centre.
constexpr double kHudLeft = -280, kHudRight = 280, kHudTop = -560, kHudBottom = 400;
// The bonus counts sit this far right of and below their button's centre.
constexpr double kCountOffset = 35;

double distance(const rt::Entity& a, const rt::Entity& b) { return std::hypot(a.x - b.x, a.y - b.y); }

template <class T>
void removeAll(const rt::Room& room)
{
    room.each<T>([](T& e) { e.destroy(); });
}

}  // namespace

void controller::create()
{
    room().background = std::string(kBackgrounds[random().below(kBackgrounds.size())]);
    taimer = 3;
    c = 1;
    g().schet = 0;
    makeBonusButtons();
    if (auto shipY = shipHeight(g().lvl); shipY && !exists<korabl>()) make<korabl>(kShipX, *shipY, 2);
}

void controller::makeBonusButtons()
{
    const BonusButton& b1 = kBonusButtons[1];
    const BonusButton& b2 = kBonusButtons[2];
    const BonusButton& b3 = kBonusButtons[3];
    if (!exists<bon1>()) make<bon1>(viewX() + b1.dx, viewY() + b1.dy, -4);
    if (!exists<bon2>()) make<bon2>(viewX() + b2.dx, viewY() + b2.dy, -4);
    if (!exists<bon3>()) make<bon3>(viewX() + b3.dx, viewY() + b3.dy, -4);
}

void controller::raiseOverlay()
{
    const astronavt* a = find<astronavt>();
    if (!exists<gameover>()) make<gameover>(viewX(), viewY(), -5);
    if (g().popitka1 > 0 && !exists<button_restart>())
        make<button_restart>(viewX() + button_restart::kDx, viewY() + button_restart::kDy, -6);
    if (!exists<exit_button>()) make<exit_button>(viewX() + exit_button::kDx, viewY() + exit_button::kDy, -6);
    if (a && a->vozroz == 1 && !exists<button_vozr1>())
        make<button_vozr1>(viewX() + button_vozr1::kDx, viewY() + button_vozr1::kDy, -6);
    removeAll<bon1>(room());
    removeAll<bon2>(room());
    removeAll<bon3>(room());
}

void controller::timer(int index)
{
    if (index != 0) return;
    if (exists<alarmR>()) {
        taimer -= 1;
        setTimer(0, 60);
    }
    if (exists<alarmL>()) {
        taimer -= 1;
        setTimer(0, 60);
    }
}

void controller::frame()
{
    astronavt* a = find<astronavt>();
    if (a && a->hp < 1) raiseOverlay();
    if (exists<alarmR>() && c == 1) {
        c = 0;
        setTimer(0, 60);
    }
    if (exists<alarmL>() && c == 1) {
        c = 0;
        setTimer(0, 60);
    }
    if (a && a->hp > 0) makeBonusButtons();
    if (taimer < 1) {
        taimer = 0;
        if (a) a->hp = 0;
    }
    // The restart sets the flag for the next run in this frame's touch phase; the run
    // being left must not take that run's shield.
    if (g().ssshit == 1 && a && !runtime().pendingScreen()) {
        a->sshit = 1;
        g().ssshit = 0;
    }
}

void controller::draw(rt::Canvas& canvas) { drawHud(canvas); }

void controller::drawHud(rt::Canvas& canvas)
{
    const double vx = viewX(), vy = viewY();
    const astronavt* a = find<astronavt>();

    canvas.setFont("font01");
    canvas.setVAlign(rt::VAlign::Middle);
    if (a) {
        canvas.setHAlign(rt::HAlign::Left);
        if (const korabl* ship = find<korabl>())
            core::draw_text_ol1(canvas, vx + kHudLeft, vy + kHudTop,
                                "до корабля: " + core::numberText(distance(*a, *ship) / 10), core::kYellow,
                                core::kBlack);
        canvas.setHAlign(rt::HAlign::Right);
        core::draw_text_ol1(canvas, vx + kHudRight, vy + kHudTop, a->hp, core::kYellow, core::kBlack);
        canvas.setHAlign(rt::HAlign::Left);
        if (const dira* hole = find<dira>())
            core::draw_text_ol1(canvas, vx + kHudLeft, vy + kHudBottom, distance(*a, *hole) / 10, core::kYellow,
                                core::kBlack);
    }

    const rt::Colour remembered = canvas.colour();
    if (exists<alarmR>() || exists<alarmL>()) {
        canvas.setFont("font0");
        canvas.setHAlign(rt::HAlign::Left);
        canvas.setColour(core::kRed);
        canvas.text(vx, vy, core::numberText(taimer));
    }

    if (const shit* s = find<shit>()) {
        const double digit = std::ceil(s->hpp / 100);
        const std::string text = core::numberText(digit);
        const bool early = digit >= 3;
        canvas.setFont("font3");
        canvas.setHAlign(rt::HAlign::Center);
        canvas.setColour(early ? core::kYellow : core::kRed);
        canvas.text(s->x + 1, s->y, text);
        canvas.text(s->x - 1, s->y, text);
        canvas.text(s->x, s->y + 1, text);
        canvas.text(s->x, s->y - 1, text);
        canvas.setColour(early ? core::kRed : core::kYellow);
        canvas.text(s->x, s->y, text);
    }
    canvas.setColour(remembered);

    if (a && a->hp > 0) {
        canvas.setFont("font3");
        canvas.setHAlign(rt::HAlign::Center);
        for (int n = 1; n <= 3; ++n) {
            const BonusButton& b = kBonusButtons[n];
            core::draw_text_ol(canvas, vx + b.dx + kCountOffset, vy + b.dy + kCountOffset, g().*b.count,
                               core::kYellow, core::kBlack);
        }
    }
}

void controller::fields(rt::FieldVisitor& v)
{
    v.field("taimer", taimer);
    v.field("c", c);
}

}  // namespace flight
