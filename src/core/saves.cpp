/*
 * Moves the profile to and from the save files. Loading "stars" takes two steps: readStars
 * collects the acceptable values, then applyStars copies those present over the globals, so the
 * splash can apply them every frame after one read. Each save function writes just its own group
 * of keys between open and close. Sections and keys are spelled out separately for reading and
 * writing, so a renamed key must change in both places.
 */
#include "core/saves.hpp"

#include "platform/text/utf8.hpp"

#include <string>

namespace core {

namespace {

std::string starKey(int n) { return "star" + std::to_string(n); }

std::optional<double> ranged(rt::IniStore& s, const char* file, std::string_view section, std::string_view key,
                             Range range)
{
    // A number out of range is dropped, not clamped: a stored rating of 7 fails 0 to 5 and comes
    // back empty, so take leaves the global as it was.
    auto v = s.lookupReal(file, section, key);
    return v && range.holds(*v) ? v : std::nullopt;
}

std::optional<std::string> cut(std::optional<std::string> text, std::size_t length)
{
    // Unlike a number out of range, a text that is too long is kept in shortened form.
    if (text) *text = rt::cutUtf8(*text, length);
    return text;
}

template <class T>
void take(const std::optional<T>& stored, T& global)
{
    if (stored) global = *stored;
}

}  // namespace

StoredStars readStars(rt::IniStore& s)
{
    StoredStars st;
    s.open(kStars);
    // The section is "star1" for all sixteen ratings; only the key runs from star1 to star16. Slot
    // 0 stays empty, so indexes match those of the profile.
    for (int n = 1; n <= 16; ++n) st.stepen[n] = ranged(s, kStars, "star1", starKey(n), kRatingRange);
    st.kolvokriptonit = ranged(s, kStars, "kriptonit", "kript", kCountRange);
    st.bonus1 = ranged(s, kStars, "bonus1", "bonus1", kCountRange);
    st.bonus2 = ranged(s, kStars, "bonus1", "bonus2", kCountRange);
    st.bonus3 = ranged(s, kStars, "bonus1", "bonus3", kCountRange);
    st.registr = ranged(s, kStars, "registr1", "registr1", kFlagRange);
    st.nameplayer = cut(s.lookupText(kStars, "registr2", "registr2"), kNicknameLength);
    st.emailplayer = cut(s.lookupText(kStars, "registr3", "registr3"), kEmailLength);
    st.muz = ranged(s, kStars, "zvuk", "muz", kFlagRange);
    st.zvuk = ranged(s, kStars, "zvuk", "zvuk", kFlagRange);
    st.colorvsp = ranged(s, kStars, "color", "color", kColourRange);
    st.obuchenie = ranged(s, kStars, "obuch", "obuch", kFlagRange);
    st.dostup1 = ranged(s, kStars, "dostup1", "dostup1", kFlagRange);
    s.close(kStars);
    return st;
}

void applyStars(const StoredStars& st, Profile& g)
{
    for (int n = 1; n <= 16; ++n) take(st.stepen[n], g.stepen[n]);
    take(st.kolvokriptonit, g.kolvokriptonit);
    take(st.bonus1, g.bonus1);
    take(st.bonus2, g.bonus2);
    take(st.bonus3, g.bonus3);
    take(st.registr, g.registr);
    take(st.nameplayer, g.nameplayer);
    take(st.emailplayer, g.emailplayer);
    take(st.muz, g.muz);
    take(st.zvuk, g.zvuk);
    take(st.colorvsp, g.colorvsp);
    take(st.obuchenie, g.obuchenie);
    take(st.dostup1, g.dostup1);
}

void loadStars(Profile& g, rt::IniStore& s) { applyStars(readStars(s), g); }

// With no usable stored value the counters keep what the profile holds, since setDefaults does not
// reset them.
void loadCounters(Profile& g, rt::IniStore& s)
{
    s.open(kSav);
    // The file's name is also its section and key. The range starts at 1, so a stored 0 is refused
    // here, while popitka1 may be 0.
    take(ranged(s, kSav, kSav, kSav, kAttemptRange), g.popitka);
    s.close(kSav);
    s.open(kSar);
    take(ranged(s, kSar, kSar, kSar, kAllowanceRange), g.popitka1);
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

// Writes the same key as progressSave but no bonuses or ratings, so changes to those still wait
// for another save.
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

// quitSave skips the tutorial's room, and neither function it calls writes obuch or dostup1, so a
// quit does not store these two flags.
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
    // Mending comes before the cut, so that the limit of 30 characters is counted on well-formed
    // text. The profile's own string stays unchanged and may differ from the saved one.
    s.writeText(kStars, "registr2", "registr2", rt::cutUtf8(rt::mendUtf8(g.nameplayer), kNicknameLength));
    s.close(kStars);
}

// Shares the registr1 key with nicknameSave; whichever runs last leaves its current flag in the
// file.
void emailSave(const Profile& g, rt::IniStore& s)
{
    s.open(kStars);
    s.writeReal(kStars, "registr1", "registr1", g.registr);
    s.writeText(kStars, "registr3", "registr3", rt::cutUtf8(rt::mendUtf8(g.emailplayer), kEmailLength));
    s.close(kStars);
}

}  // namespace core
