#include "flight/exit_button.hpp"

#include "core/saves.hpp"

namespace flight {

void exit_button::create()
{
    depth = -6;
    nazatie = 0;
    setLook("sprbuttonmenu");
}

void exit_button::frame()
{
    x = viewX() + kDx;
    y = viewY() + kDy;
}

void exit_button::press()
{
    setLook("sprbuttonmenu1");
    nazatie = 1;
}

void exit_button::release()
{
    setLook("sprbuttonmenu");
    if (nazatie != 1) return;
    core::progressSave(g(), store());
    goTo("menu");
    nazatie = 0;
}

void exit_button::leave()
{
    setLook("sprbuttonmenu");
    nazatie = 0;
}

void exit_button::fields(rt::FieldVisitor& v) { v.field("nazatie", nazatie); }

}  // namespace flight
