#include "flight/button_pereigrat.hpp"

namespace flight {

void button_pereigrat::create()
{
    setLook("sprbuttonpereigrat");
    nazatie = 0;
}

void button_pereigrat::press()
{
    setLook("sprbuttonpereigrat1");
    nazatie = 1;
}

void button_pereigrat::release()
{
    setLook("sprbuttonpereigrat");
    if (nazatie == 1) {
        g().ssshit = 1;
        goTo("room0");
        nazatie = 0;
    }
}

void button_pereigrat::leave()
{
    setLook("sprbuttonpereigrat");
    nazatie = 0;
}

void button_pereigrat::fields(rt::FieldVisitor& v) { v.field("nazatie", nazatie); }

}  // namespace flight
