/*
 * Decides which stored numbers are acceptable, what the globals start from and under which names a
 * visitor meets them. The boot calls setDefaults first and lays the stored values over it; the
 * other order would wipe what was loaded. The ranges are tested when a save is read, not when a
 * global is assigned.
 */
#include "core/profile.hpp"

#include <cmath>
#include <string>

namespace core {

bool Range::holds(double v) const { return v >= lo && v <= hi && (!whole || v == std::floor(v)); }

// Leaves popitka and popitka1 alone: they keep 1 and 25, or whatever was loaded earlier.
void Profile::setDefaults()
{
    for (int i = 1; i <= 25; ++i) stepen[i] = 0;
    lokacia = 1;
    hp1 = 0;
    kolvokriptonit = 5000;
    bonus1 = 3;
    bonus2 = 4;
    bonus3 = 5;
    registr = 1;
    nameplayer = "Player";
    emailplayer.clear();
    turnir = 0;
    muz = 1;
    zvuk = 1;
    colorvsp = 3;
    obuchenie = 0;
    // While this is 1, loadingbig shows the splash picture; its timer sets 2.
    zast = 1;
    dostup1 = 0;
    rulpop = 0;
}

void Profile::fields(rt::FieldVisitor& v)
{
    for (int i = 1; i <= 25; ++i) v.field("stepen" + std::to_string(i), stepen[i]);
    v.field("kolvokriptonit", kolvokriptonit);
    v.field("bonus1", bonus1);
    v.field("bonus2", bonus2);
    v.field("bonus3", bonus3);
    v.field("registr", registr);
    v.field("nameplayer", nameplayer);
    v.field("emailplayer", emailplayer);
    v.field("muz", muz);
    v.field("zvuk", zvuk);
    v.field("colorvsp", colorvsp);
    v.field("obuchenie", obuchenie);
    v.field("dostup1", dostup1);
    v.field("popitka", popitka);
    v.field("popitka1", popitka1);
    v.field("lokacia", lokacia);
    v.field("rulpop", rulpop);
    v.field("hp1", hp1);
    v.field("turnir", turnir);
    v.field("zast", zast);
    v.field("lvl", lvl);
    v.field("kolvostar", kolvostar);
    v.field("schet", schet);
    v.field("ssshit", ssshit);
    v.field("schetturnir", schetturnir);
    v.field("smeshenie", smeshenie);
    v.field("ok", ok);
    v.field("blok", blok);
    v.field("sdvig", sdvig);
    v.field("nazatie", nazatie);
    v.field("bon", bon);
    v.field("zamedl", zamedl);
    v.field("shagobuch", shagobuch);
    v.field("etap", etap);
    v.field("star", star);
    v.field("star2", star2);
    v.field("info", info);
    v.field("kruti", kruti);
    v.field("oborot", oborot);
    v.field("povorot", povorot);
    v.field("itog", itog);
    v.field("rezult", rezult);
}

}  // namespace core
