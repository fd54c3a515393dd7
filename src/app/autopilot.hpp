// The autopilot: the pilot flies campaign levels over many seeds, in parallel, and
// reports per run and per level how the levels play: the share won, the stars, the
// time to the ship, the taps and the hit points lost.
#pragma once
#include "app/pilot.hpp"
#include "platform/looks.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct LevelRun {
    int level = 0;
    std::uint64_t seed = 0;
    bool bonuses = false;
    bool won = false;
    double stars = 0;  // the hit points left on arrival; 0 for a lost run
    int frames = 0;    // to the ship, or to the loss
    double taps = 0;
    double hpLost = 0;
    int bonusesUsed = 0;
    int closeCalls = 0;  // hazards that came within 30 pixels of the astronaut
    std::string end;     // "ship", "hazards", "black hole", "side", "timeout"
};

struct LevelFlight {
    int level = 1;
    std::uint64_t seed = 1;
    bool bonuses = false;
    int tapGap = Pilot::Settings{}.minTapGap;
    std::filesystem::path assets;
    std::filesystem::path saveDir;  // an empty folder for the run's save files
    // Runs before every frame with the input the pilot gives it; for tests.
    std::function<void(const rt::Runtime&, const rt::PointerInput&)> watch;
    // Where to put a screenshot of the frame in which the run was lost; none if empty.
    std::filesystem::path lostShot;
};

// A finger's frames written as the headless runner's script: press, release and wait.
class InputScript {
public:
    void add(const rt::PointerInput& in);
    std::string text() const;

private:
    std::string text_;
    rt::PointerInput last_;
    long waiting_ = 0;
};

// What a player with the bonuses switched on carries into a level: this many of each,
// as the tutorial leaves them.
inline constexpr double kPilotBonusCount = 2;
// A run that has not reached the ship by then counts as lost.
inline constexpr int kFlightFrameLimit = 150 * 60;

// One level, from the level screen's start as the menu's play button leaves it, to the
// result screen or the loss.
LevelRun flyLevel(const rt::LookTable& looks, const LevelFlight& flight);

struct LevelSummary {
    int level = 0;
    bool bonuses = false;
    int runs = 0, wins = 0;
    double starsMean = 0, starsSd = 0;
    double starShare[6] = {};               // share of runs ending with 0..5 stars
    double secondsMean = 0, secondsSd = 0;  // won runs
    double tapsMean = 0, hpLostMean = 0, bonusesMean = 0, closeCallsMean = 0, closeCallsSd = 0;
    std::vector<std::uint64_t> lostSeeds;
};

std::vector<LevelSummary> summarize(const std::vector<LevelRun>& runs);
std::string runLine(const LevelRun& run);
std::string summaryLine(const LevelSummary& s);
// The chart: win share, mean stars, seconds to the ship and close calls per level, with
// the spread over seeds, bonuses off and on.
std::string autopilotChart(const std::vector<LevelSummary>& summaries, const std::string& title);

// `jetfall --autopilot ...`; argv as main got it.
int runAutopilot(int argc, char** argv, std::ostream& out, std::ostream& err);
extern const char* const kAutopilotUsage;

}  // namespace app
