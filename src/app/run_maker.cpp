/*
 * Plays one tournament run without a window and hands back its record. Each frame the pilot
 * answers for the room as it stands, the loop may override that answer (careless steering, a loss,
 * the revive), and the host's runtime steps with the result. Loss and revive are found by
 * comparing hp before and after the step. The recorder inside the host keeps the record, which is
 * copied out at the end.
 */
#include "app/run_maker.hpp"

#include "app/game_host.hpp"
#include "app/pilot.hpp"
#include "flight/astronavt.hpp"
#include "platform/audio/audio.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"
#include "tournament/buttons.hpp"
#include "tournament/replay.hpp"
#include "tournament/tournament_screens.hpp"

#include <algorithm>

namespace app {

// Empty when the host does not start or no record was made. The services point at locals declared
// before the host, so they outlive it.
std::optional<PilotResult> playPilotRun(const PilotRun& run, const rt::LookTable& looks,
                                        const std::filesystem::path& scratch)
{
    rt::IniStore store(scratch);
    store.reportTo(nullptr);
    rt::RecordedAudio audio;
    rt::SimulatedVideo video(true, 0);
    rt::Services services;
    services.looks = &looks;
    services.audio = &audio;
    services.storage = &store;
    services.video = &video;
    Options options;
    options.start = tournament::kTournamentRun;
    options.saveDir = scratch;
    options.sets = {{"obuchenie", "1"}, {"turnir", "1"}};
    GameHost host(options, services, run.seed);
    std::string error;
    if (!host.start(&error)) return std::nullopt;
    rt::Runtime& r = host.runtime();
    Pilot pilot({});
    PilotResult out;
    bool wasLost = false;
    int reviveWait = 0;
    // The frame steering last began: 0, then the frame of the revive. With steerFrames 600, frames
    // 1 to 600 are the pilot's and 601 is the first careless one.
    std::uint32_t steerFrom = 0;
    for (std::uint32_t frame = 1; frame <= run.maxFrames; ++frame) {
        // Asked in every frame, even when the answer is replaced below, because the pilot counts
        // frames by these calls.
        rt::PointerInput input = pilot.next(r);
        const auto* a = r.room().first<flight::astronavt>();
        if (run.steerFrames && frame - steerFrom > run.steerFrames) {
            // Careless: jets to the right, off the side, where the side warning's
            // countdown is lost (a jet goes away from the finger).
            input = {false, input.x, input.y};
            // One frame down in eight; the frames between keep the finger up, so each is a fresh
            // press.
            if (a && (frame - steerFrom) % 8 == 0) {
                const double vx = a->x - r.room().viewX + rt::kViewWidth / 2;
                const double vy = a->y - r.room().viewY + rt::kViewHeight / 2;
                const double px = std::clamp(vx - 120, 0.0, rt::kViewWidth), py = std::clamp(vy, 0.0, 1040.0);
                input = {true, px, py};
            }
        }
        const bool lost = a && a->hp < 1;
        // Lost: no press but the revive's, after a moment's look at the panel (once).
        if (lost) input.down = false;
        if (lost && run.revive && out.revives == 0 && r.room().first<tournament::button_vozr2>()) {
            if (++reviveWait == 30) input = {true, rt::kViewWidth / 2 + tournament::button_vozr2::kDx,
                                             rt::kViewHeight / 2 + tournament::button_vozr2::kDy};
            // The press lasts one frame. Starting again from 0 means a press that brought no
            // revive is repeated after another 30 frames.
            if (reviveWait == 31) {
                input.down = false;
                reviveWait = 0;
            }
        }
        // As the window gives the finger: to a sixteenth of a view pixel.
        input = rt::onSixteenths(input);
        // Asked before the last step, so that step still runs and is counted.
        if (frame == run.maxFrames && run.back) r.back();
        r.step(input);
        out.frames = frame;
        if (r.room().name() != tournament::kTournamentRun) break;
        // Looked up again, since the step may have removed the astronaut that a pointed to.
        a = r.room().first<flight::astronavt>();
        const bool nowLost = a && a->hp < 1;
        // Only the change into a loss counts, and a second loss after a revive overwrites the
        // first.
        if (nowLost && !wasLost) out.lossFrame = frame;
        if (wasLost && !nowLost) {
            ++out.revives;
            steerFrom = frame;
        }
        wasLost = nowLost;
    }
    const tournament::RunRecord* record = host.recorder().record();
    if (!record) return std::nullopt;
    out.record = *record;
    out.score = host.state().g.schetturnir;
    return out;
}

}  // namespace app
