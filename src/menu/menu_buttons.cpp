#include "menu/menu_buttons.hpp"

#include "core/outlined_text.hpp"
#include "menu/controlmenu.hpp"

namespace menu {

void play_button::create()
{
    Button::create();
    aktiv = 1;
    // Gold until the tutorial has been passed.
    if (g().dostup1 == 0) setLook("play_button_sprgold");
}

void play_button::frame()
{
    if (g().dostup1 == 0 && !touch().held) setLook("play_button_sprgold");
    aktiv = g().lvl == 0 ? 0 : 1;
    if (hintLeft_ > 0) --hintLeft_;
}

void play_button::act()
{
    if (g().obuchenie == 0) {
        goTo("roomobuchenie");
        // One way out per tap: a profile with ratings but no tutorial flag must not
        // also start a level.
        return;
    }
    if (aktiv == 1 && g().ok == 1) {
        g().turnir = 0;
        goTo("room0");
    } else if (g().lvl == 0) {
        hintLeft_ = kHintFrames;
    }
}

void play_button::draw(rt::Canvas& c)
{
    drawSelf(c);
    if (hintLeft_ == 0 || g().lvl != 0) return;
    // It pulses twice a second on the plate where the chosen planet's name would stand,
    // in the plate's own font and colour, on one line.
    const int phase = hintLeft_ % 30;
    c.setFont("font01");
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    c.setAlpha(0.45 + 0.55 * (phase < 15 ? phase : 30 - phase) / 15.0);
    core::draw_text_ol1(c, kPlanetPlate.x, kPlanetPlate.y, kChooseHint, core::kCounterColour, core::kBlack);
}

void play_button::fields(rt::FieldVisitor& v)
{
    Button::fields(v);
    v.field("aktiv", aktiv);
}

void buttonmagaz::act()
{
    if (g().obuchenie == 1) goTo("magaz");
}

void settingbutton::act()
{
    goTo("roomsetting");
}

}  // namespace menu
