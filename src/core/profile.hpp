// The profile: every global of the game, the state that outlives a screen.
// Numbers are 64-bit reals and flags are 0 or 1, as the game has always kept them.
#pragma once
#include "platform/runtime/entity.hpp"

#include <array>
#include <cfloat>
#include <cstddef>
#include <string>

namespace core {

// What a number read from a save file may be for its global. A stored value outside
// its range is taken as absent, like one that is not a number, so the global keeps its
// default; the texts are cut to their lengths.
struct Range {
    double lo, hi;
    bool whole;
    bool holds(double v) const;
};
inline constexpr Range kRatingRange{0, 5, true};         // stepen1 .. stepen16
// Kryptonite and bonus counts are whole, and a billion is beyond any play: a larger or
// fractional stored count was never written by the game and would not fit the screens.
inline constexpr double kMostCount = 1e9;
inline constexpr Range kCountRange{0, kMostCount, true};  // kolvokriptonit, bonus1 .. bonus3
inline constexpr Range kFlagRange{0, 1, true};           // registr, muz, zvuk, obuchenie, dostup1
inline constexpr Range kColourRange{1, 7, true};         // colorvsp, a row of the flash colours
inline constexpr Range kAttemptRange{1, DBL_MAX, true};  // popitka
inline constexpr Range kAllowanceRange{0, DBL_MAX, true};  // popitka1
inline constexpr std::size_t kNicknameLength = 30;       // nameplayer, in characters
inline constexpr std::size_t kEmailLength = 100;         // emailplayer, in characters

struct Profile {
    // Saved in "stars" (the ratings 17..25 exist but are never played or saved).
    std::array<double, 26> stepen{};  // stepen[1] .. stepen[25]; [0] unused
    double kolvokriptonit = 0;
    double bonus1 = 0, bonus2 = 0, bonus3 = 0;
    double registr = 0;
    std::string nameplayer;
    std::string emailplayer;
    double muz = 0, zvuk = 0;
    double colorvsp = 0;
    double obuchenie = 0;
    double dostup1 = 0;
    // Saved in "sav.sav" and "sar.sar".
    // Before any file or the menu gives them a value: a first attempt, a full allowance.
    double popitka = 1, popitka1 = 25;
    // Never saved.
    double lokacia = 0, rulpop = 0, hp1 = 0, turnir = 0, zast = 0;
    double lvl = 0, kolvostar = 0, schet = 0, ssshit = 0;
    double schetturnir = 0;  // the tournament run's score, taken when the astronaut is lost
    // Globals of single screens.
    double smeshenie = 0, ok = 0, blok = 0, sdvig = 0, nazatie = 0;
    double bon = 0, zamedl = 1;
    double shagobuch = 0, etap = 0;
    double star = 0, star2 = 0;
    double info = 0;
    double kruti = 0, oborot = 0, povorot = 0, itog = 0, rezult = 0;

    // The splash screen's defaults, for every global it gives one.
    void setDefaults();
    // Every global by its name (stepen1 .. stepen25 one by one).
    void fields(rt::FieldVisitor& visitor);
};

}  // namespace core
