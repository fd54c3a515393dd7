/*
 * Pins itself to its place in the view each frame; act() saves first, then requests the menu.
 */
#include "flight/exit_button.hpp"

#include "core/saves.hpp"

namespace flight {

void exit_button::create()
{
    Button::create();
    depth = -6;
}

void exit_button::frame()
{
    x = viewX() + kDx;
    y = viewY() + kDy;
}

void exit_button::act()
{
    core::progressSave(g(), store());
    goTo("menu");
}

}  // namespace flight
