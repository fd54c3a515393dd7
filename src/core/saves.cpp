#include "core/saves.hpp"

#include <string>

namespace core {

namespace {

std::string starKey(int n) { return "star" + std::to_string(n); }

}  // namespace

void loadStars(Profile& g, rt::IniStore& s)
{
    s.open(kStars);
    for (int n = 1; n <= 16; ++n) g.stepen[n] = s.readReal(kStars, "star1", starKey(n), g.stepen[n]);
    g.kolvokriptonit = s.readReal(kStars, "kriptonit", "kript", g.kolvokriptonit);
    g.bonus1 = s.readReal(kStars, "bonus1", "bonus1", g.bonus1);
    g.bonus2 = s.readReal(kStars, "bonus1", "bonus2", g.bonus2);
    g.bonus3 = s.readReal(kStars, "bonus1", "bonus3", g.bonus3);
    g.registr = s.readReal(kStars, "registr1", "registr1", g.registr);
    g.nameplayer = s.readText(kStars, "registr2", "registr2", g.nameplayer);
    g.emailplayer = s.readText(kStars, "registr3", "registr3", g.emailplayer);
    g.muz = s.readReal(kStars, "zvuk", "muz", g.muz);
    g.zvuk = s.readReal(kStars, "zvuk", "zvuk", g.zvuk);
    g.colorvsp = s.readReal(kStars, "color", "color", g.colorvsp);
    g.obuchenie = s.readReal(kStars, "obuch", "obuch", g.obuchenie);
    g.dostup1 = s.readReal(kStars, "dostup1", "dostup1", g.dostup1);
    s.close(kStars);
}

void loadCounters(Profile& g, rt::IniStore& s)
{
    s.open(kSav);
    g.popitka = s.readReal(kSav, kSav, kSav, g.popitka);
    s.close(kSav);
    s.open(kSar);
    g.popitka1 = s.readReal(kSar, kSar, kSar, g.popitka1);
    s.close(kSar);
}

void progressSave(const Profile& g, rt::IniStore& s)
{
    s.open(kStars);
    for (int n = 1; n <= 16; ++n) s.writeReal(kStars, "star1", starKey(n), g.stepen[n]);
    s.writeReal(kStars, "kriptonit", "kript", g.kolvokriptonit);
    s.writeReal(kStars, "bonus1", "bonus1", g.bonus1);
    s.writeReal(kStars, "bonus1", "bonus2", g.bonus2);
    s.writeReal(kStars, "bonus1", "bonus3", g.bonus3);
    s.close(kStars);
}

void kryptoniteSave(const Profile& g, rt::IniStore& s)
{
    s.open(kStars);
    s.writeReal(kStars, "kriptonit", "kript", g.kolvokriptonit);
    s.close(kStars);
}

void counterSave(const Profile& g, rt::IniStore& s)
{
    s.open(kSav);
    s.writeReal(kSav, kSav, kSav, g.popitka);
    s.close(kSav);
    s.open(kSar);
    s.writeReal(kSar, kSar, kSar, g.popitka1);
    s.close(kSar);
}

void settingsSave(const Profile& g, rt::IniStore& s)
{
    s.open(kStars);
    s.writeReal(kStars, "zvuk", "muz", g.muz);
    s.writeReal(kStars, "zvuk", "zvuk", g.zvuk);
    s.writeReal(kStars, "color", "color", g.colorvsp);
    s.close(kStars);
}

void tutorialEndSave(const Profile& g, rt::IniStore& s)
{
    s.open(kStars);
    s.writeReal(kStars, "bonus1", "bonus1", g.bonus1);
    s.writeReal(kStars, "bonus1", "bonus2", g.bonus2);
    s.writeReal(kStars, "bonus1", "bonus3", g.bonus3);
    s.writeReal(kStars, "obuch", "obuch", g.obuchenie);
    s.writeReal(kStars, "dostup1", "dostup1", g.dostup1);
    s.close(kStars);
}

void nicknameSave(const Profile& g, rt::IniStore& s)
{
    s.open(kStars);
    s.writeReal(kStars, "registr1", "registr1", g.registr);
    s.writeText(kStars, "registr2", "registr2", g.nameplayer);
    s.close(kStars);
}

void emailSave(const Profile& g, rt::IniStore& s)
{
    s.open(kStars);
    s.writeReal(kStars, "registr1", "registr1", g.registr);
    s.writeText(kStars, "registr3", "registr3", g.emailplayer);
    s.close(kStars);
}

}  // namespace core
