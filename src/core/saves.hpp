// The save files and every group of keys the game writes at its save points.
#pragma once
#include "core/profile.hpp"
#include "platform/storage/ini_store.hpp"

#include <array>
#include <optional>
#include <string>

namespace core {

inline constexpr const char* kStars = "stars";
inline constexpr const char* kSav = "sav.sav";
inline constexpr const char* kSar = "sar.sar";

// What "stars" holds for each of its globals: nothing where the key is absent, its value
// unreadable or outside the global's range.
struct StoredStars {
    std::array<std::optional<double>, 17> stepen;  // [1] .. [16]
    std::optional<double> kolvokriptonit, bonus1, bonus2, bonus3, registr;
    std::optional<std::string> nameplayer, emailplayer;
    std::optional<double> muz, zvuk, colorvsp, obuchenie, dostup1;
};
StoredStars readStars(rt::IniStore& store);
// Every stored value replaces its global; the others keep theirs.
void applyStars(const StoredStars& stored, Profile& g);
// Reads every key of "stars" into its global, the global's value as the fallback.
void loadStars(Profile& g, rt::IniStore& store);
// Reads the two attempt counters from "sav.sav" and "sar.sar".
void loadCounters(Profile& g, rt::IniStore& store);

void progressSave(const Profile& g, rt::IniStore& store);
void kryptoniteSave(const Profile& g, rt::IniStore& store);
void counterSave(const Profile& g, rt::IniStore& store);
void settingsSave(const Profile& g, rt::IniStore& store);
void tutorialEndSave(const Profile& g, rt::IniStore& store);
void nicknameSave(const Profile& g, rt::IniStore& store);
void emailSave(const Profile& g, rt::IniStore& store);

}  // namespace core
