#include "tournament/replay.hpp"

#include "core/game_entity.hpp"
#include "flight/astronavt.hpp"
#include "game/game.hpp"
#include "platform/audio/audio.hpp"
#include "platform/storage/ini_store.hpp"
#include "tournament/outbox.hpp"
#include "tournament/tournament_screens.hpp"

#include <algorithm>

namespace tournament {

namespace {

class NumberReader final : public rt::FieldVisitor {
public:
    explicit NumberReader(std::vector<std::pair<std::string, double>>& out) : out_(out) {}
    void field(std::string_view name, double& v) override { out_.emplace_back(std::string(name), v); }
    void field(std::string_view, std::string&) override {}

private:
    std::vector<std::pair<std::string, double>>& out_;
};

class NumberWriter final : public rt::FieldVisitor {
public:
    explicit NumberWriter(const std::vector<std::pair<std::string, double>>& in) : in_(in) {}
    void field(std::string_view name, double& v) override
    {
        for (const auto& [n, value] : in_)
            if (n == name) v = value;
    }
    void field(std::string_view, std::string&) override {}

private:
    const std::vector<std::pair<std::string, double>>& in_;
};

// The video's answers as the run had them, in the same order.
class ScriptedVideo final : public rt::RewardedVideo {
public:
    explicit ScriptedVideo(const std::vector<std::pair<bool, std::uint32_t>>& answers) : answers_(answers) {}
    void init(std::string_view, bool) override {}
    bool canShow() const override
    {
        while (run_ < answers_.size() && used_ >= answers_[run_].second) {
            ++run_;
            used_ = 0;
        }
        if (run_ >= answers_.size()) return false;
        ++used_;
        return answers_[run_].first;
    }
    void show() override {}

private:
    const std::vector<std::pair<bool, std::uint32_t>>& answers_;
    mutable std::size_t run_ = 0;
    mutable std::uint32_t used_ = 0;
};

}  // namespace

RunRecorder::RunRecorder(rt::Runtime& runtime, core::GameState& state, rt::RewardedVideo* video)
    : runtime_(runtime), state_(state), video_(video)
{
}

void RunRecorder::entering(std::string_view screen)
{
    recording_ = screen == screen_;
    if (!recording_) return;
    RunRecord r;
    r.screen = screen_;
    r.random = runtime_.random().state();
    r.pointerDown = runtime_.pointerDown();
    r.pointerX = runtime_.touch().viewX;
    r.pointerY = runtime_.touch().viewY;
    NumberReader reader(r.globals);
    state_.g.fields(reader);
    last_ = {r.pointerDown, r.pointerX, r.pointerY};
    record_ = std::move(r);
}

void RunRecorder::stepping(const rt::PointerInput& input, bool back)
{
    if (!recording_) return;
    RunRecord& r = *record_;
    if (r.frames >= kMaxRecordFrames) {
        // Past an hour: the run goes on, but no longer as a record anyone can replay.
        recording_ = false;
        record_.reset();
        return;
    }
    const std::uint32_t frame = ++r.frames;
    if (back) r.events.push_back({frame, RunRecord::Kind::Back, 0, 0});
    if (input.down != last_.down || input.x != last_.x || input.y != last_.y) {
        const auto kind = input.down && !last_.down   ? RunRecord::Kind::Press
                          : !input.down && last_.down ? RunRecord::Kind::Release
                                                      : RunRecord::Kind::Move;
        r.events.push_back({frame, kind, input.x, input.y});
        last_ = input;
    }
}

void RunRecorder::init(std::string_view gameId, bool testMode)
{
    if (video_) video_->init(gameId, testMode);
}

bool RunRecorder::canShow() const
{
    const bool answer = video_ && video_->canShow();
    if (recording_) {
        auto& answers = const_cast<RunRecord&>(*record_).videoAnswers;
        if (!answers.empty() && answers.back().first == answer) ++answers.back().second;
        else answers.emplace_back(answer, 1);
    }
    return answer;
}

void RunRecorder::show()
{
    if (video_) video_->show();
}

bool RunRecorder::showing() const { return video_ && video_->showing(); }

std::optional<RunEnd> replayRun(const RunRecord& record, const rt::LookTable& looks,
                                const std::filesystem::path& scratch, std::string* error, std::uint32_t frameCap)
{
    return replayRun(record, looks, scratch, error, frameCap, {});
}

std::optional<RunEnd> replayRun(const RunRecord& record, const rt::LookTable& looks,
                                const std::filesystem::path& scratch, std::string* error, std::uint32_t frameCap,
                                const ReplayHooks& hooks)
{
    if (record.simulation != kSimulationVersion) {
        *error = "the record is of another version of the game";
        return std::nullopt;
    }
    if (record.frames > frameCap) {
        *error = "the record is longer than the replay may play";
        return std::nullopt;
    }
    rt::IniStore store(scratch);
    store.reportTo(nullptr);
    rt::RecordedAudio audio;
    ScriptedVideo video(record.videoAnswers);
    rt::Services services;
    services.looks = &looks;
    services.audio = &audio;
    services.storage = &store;
    services.video = &video;
    core::GameState state;
    rt::Runtime runtime(services, 1);
    // The outbox is there as in the game, with nothing to send and no server to send to.
    Outbox outbox(state, runtime, [] { return std::int64_t{0}; });
    runtime.user = &state;
    state.outbox = &outbox;
    game::registerKinds(runtime.kinds());
    game::addScreens(runtime);

    NumberWriter writer(record.globals);
    state.g.fields(writer);
    runtime.random().setState(record.random);
    runtime.holdPointer(record.pointerDown, record.pointerX, record.pointerY);
    if (!runtime.start(record.screen)) {
        *error = "the record's screen is not one of the game's";
        return std::nullopt;
    }
    RunEnd end;
    rt::PointerInput pointer{record.pointerDown, record.pointerX, record.pointerY};
    std::size_t next = 0;
    bool wasLost = false;
    for (std::uint32_t frame = 1; frame <= record.frames; ++frame) {
        for (; next < record.events.size() && record.events[next].frame == frame; ++next) {
            const RunRecord::Event& e = record.events[next];
            if (e.kind == RunRecord::Kind::Back) {
                runtime.back();
                continue;
            }
            // A move keeps the finger as it was (the mouse moves with no button down).
            if (e.kind != RunRecord::Kind::Move) pointer.down = e.kind == RunRecord::Kind::Press;
            pointer.x = e.x;
            pointer.y = e.y;
        }
        runtime.step(pointer);
        end.frames = frame;
        if (hooks.afterFrame) hooks.afterFrame(runtime, state);
        if (runtime.closing()) {
            end.closed = true;
            break;
        }
        // The run is over once its screen is left.
        if (runtime.room().name() != record.screen) break;
        const auto* a = runtime.room().first<flight::astronavt>();
        const bool lost = a && a->hp < 1;
        if (lost && !wasLost) end.lossFrame = frame;
        wasLost = lost;
    }
    end.lost = wasLost;
    end.score = state.g.schetturnir;
    if (hooks.atEnd) hooks.atEnd(runtime, state);
    return end;
}

}  // namespace tournament
