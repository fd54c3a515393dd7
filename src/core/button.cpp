#include "core/button.hpp"

namespace core {

void Button::create()
{
    nazatie = 0;
    setLook(idle_);
}

void Button::press()
{
    setLook(pressed_);
    nazatie = 1;
}

void Button::release()
{
    setLook(idle_);
    if (acts_ == Acts::OnAnyRelease || nazatie == 1) act();
    nazatie = 0;
}

void Button::leave()
{
    setLook(idle_);
    nazatie = 0;
}

bool Button::back()
{
    if (back_ != Back::WayBack) return false;
    act();
    return true;
}

void Button::fields(rt::FieldVisitor& v)
{
    // Only the buttons that remember where a press began keep the field.
    if (acts_ == Acts::AfterOwnPress) v.field("nazatie", nazatie);
}

}  // namespace core
