// The save files and every group of keys the game writes at its save points.
#pragma once
#include "core/profile.hpp"
#include "platform/storage/ini_store.hpp"

namespace core {

inline constexpr const char* kStars = "stars";
inline constexpr const char* kSav = "sav.sav";
inline constexpr const char* kSar = "sar.sar";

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
