#include "flight/nextlvl.hpp"

#include "core/saves.hpp"

namespace flight {

void nextlvl::create()
{
    setLook("nextlvlspr");
    nazatie = 0;
}

void nextlvl::press()
{
    setLook("nextlvlspr1");
    nazatie = 1;
}

void nextlvl::release()
{
    setLook("nextlvlspr");
    if (nazatie == 1) {
        g().lvl += 1;
        g().ssshit = 1;
        g().kolvokriptonit += g().schet;
        core::kryptoniteSave(g(), store());
        goTo("room0");
        nazatie = 0;
    }
}

void nextlvl::leave()
{
    setLook("nextlvlspr");
    nazatie = 0;
}

void nextlvl::fields(rt::FieldVisitor& v) { v.field("nazatie", nazatie); }

}  // namespace flight
