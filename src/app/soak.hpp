// The soak: plays the whole game from the boot for a set time, through every screen,
// by random but legal taps mixed with the pilot's flights, and checks after every
// frame what must always hold: kinds that must be single are, counts never go below
// zero, kryptonite, bonuses and stars change only on the screens that change them,
// and every save file reads back after each write.
#pragma once
#include "app/game_host.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// How the soak plays one screen: the kinds it taps whenever they show (in a flight the
// pilot waits for them), whether the pilot may fly it, and what else a flight's random
// taps now and then press. A screen missing from the table still gets random taps.
struct ScreenDriver {
    std::string_view screen;
    std::vector<std::string_view> buttons;
    bool flight = false;
    std::vector<std::string_view> flightButtons = {};
};
extern const std::vector<ScreenDriver> kScreenDrivers;

struct SoakSettings {
    double minutes = 1;
    std::optional<std::uint64_t> frames;  // stop after this many frames at the latest
    std::uint64_t seed = 1;
    std::filesystem::path assets;
    std::filesystem::path saveDir;  // the save files' folder; a fresh temporary one if empty
    // Runs after every frame; tests plant faults through it.
    std::function<void(GameHost&)> afterFrame;
    bool stopAtViolation = false;
};

struct SoakReport {
    std::uint64_t frames = 0;
    std::uint64_t checks = 0;
    std::uint64_t violations = 0;
    std::vector<std::string> firstViolations;      // the first few, with frame and screen
    std::map<std::string, std::uint64_t> screens;  // entries by screen name
    std::uint64_t launches = 0, flights = 0, pilotFlights = 0, levelsWon = 0, saves = 0, taps = 0, backs = 0,
                  closes = 0;
    double seconds = 0;
    long peakKilobytes = 0;
};

SoakReport soak(const SoakSettings& settings, std::ostream* violationLines = nullptr);
std::string soakSummaryLine(const SoakReport& report);

// `jetfall --soak MINUTES [--seed N] [--frames N] [--save-dir DIR] [--assets DIR]`.
int runSoak(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace app
