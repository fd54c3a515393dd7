// Tournament runs played by the pilot, with the game's own record of each: the
// records the determinism checks replay and the record's benchmarks measure.
#pragma once
#include "platform/looks.hpp"
#include "tournament/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace app {

struct PilotRun {
    std::uint64_t seed = 1;
    std::uint32_t maxFrames = 60 * 60;  // the run is left (Back) at this frame if it lasts
    bool revive = true;                 // the revive is taken at the first loss
    bool back = true;                   // the run is left with the Back key at maxFrames
    // The pilot steers for this many frames from the start and from a revive, then lets
    // go (0: it steers throughout), so that the run sees losses, a revive and scores.
    std::uint32_t steerFrames = 0;
};

struct PilotResult {
    tournament::RunRecord record;
    double score = 0;              // schetturnir as the live run left it
    std::uint32_t lossFrame = 0;   // the last frame a loss came in, counted as the record counts
    std::uint32_t frames = 0;
    int revives = 0;
};

// Plays one tournament run from its screen's entry on the headless runtime (no window,
// no fonts), the pilot steering, saves in scratch.
std::optional<PilotResult> playPilotRun(const PilotRun& run, const rt::LookTable& looks,
                                        const std::filesystem::path& scratch);

}  // namespace app
