#include "menu/menu_buttons.hpp"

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
    }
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
