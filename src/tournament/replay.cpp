/*
 * Writes down a run's starting state and inputs as it is played, and plays them again in a runtime
 * of its own. The recorder takes the random words, the pointer and the profile's numbers on entry,
 * then adds changes of input frame by frame and the video's answers as they are asked for. The
 * replay puts that state back, enters the screen and hands each frame its events. start() has to
 * succeed before step() plays anything.
 */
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
        // A field the record does not name keeps the value it has; of two entries with one name
        // the later wins.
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
        // Each question uses up one answer, hence the mutable counters: (false, 2), (true, 1)
        // answers no, no, yes, and then no for good. The loop also steps over runs of length 0.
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
    // Another screen stops the recording but leaves record_ alone, so the last run can still be
    // fetched; entering the same screen again replaces it.
    recording_ = screen == screen_;
    if (!recording_) return;
    faithful_ = true;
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
        // Frame 216000 is the last one kept. The flag goes down with the record because canShow()
        // dereferences record_ whenever the flag is set.
        record_.reset();
        return;
    }
    const std::uint32_t frame = ++r.frames;
    if (back) r.events.push_back({frame, RunRecord::Kind::Back, 0, 0});
    if (input.down != last_.down || input.x != last_.x || input.y != last_.y) {
        // A change of the button decides the kind and the new place goes with it: from up at (100,
        // 200) to down at (120, 200) is one Press at (120, 200), with no Move before it.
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
    // Without a video the answer is no and is noted too: the replay matches answers to questions
    // by their order alone. Three noes and a yes become (false, 3), (true, 1).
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

// Members are destroyed from the last to the first, so the outbox and the runtime go before the
// state and services they use. services points at its neighbours here, so a Parts must stay where
// it was built.
struct Replay::Parts {
    Parts(const RunRecord& record, const rt::LookTable& looks, const std::filesystem::path& scratch,
          const rt::FontMetrics* fonts, rt::Audio* audio)
        : store(scratch), video(record.videoAnswers)
    {
        store.reportTo(nullptr);
        services.looks = &looks;
        services.fonts = fonts;
        services.audio = audio ? audio : &silence;
        services.storage = &store;
        services.video = &video;
    }
    rt::IniStore store;
    rt::RecordedAudio silence;
    ScriptedVideo video;
    rt::Services services;
    core::GameState state;
    std::unique_ptr<rt::Runtime> runtime;
    std::unique_ptr<Outbox> outbox;
};

Replay::Replay(const RunRecord& record, const rt::LookTable& looks, const std::filesystem::path& scratch,
               const rt::FontMetrics* fonts, rt::Audio* audio)
    : record_(record), parts_(std::make_unique<Parts>(record_, looks, scratch, fonts, audio))
{
    Parts& p = *parts_;
    p.runtime = std::make_unique<rt::Runtime>(p.services, 1);
    // The outbox is there as in the game, with nothing to send and no server to send to.
    p.outbox = std::make_unique<Outbox>(p.state, *p.runtime, [] { return std::int64_t{0}; });
    p.runtime->user = &p.state;
    p.state.outbox = p.outbox.get();
    game::registerKinds(p.runtime->kinds());
    game::addScreens(*p.runtime);
    pointer_ = {record_.pointerDown, record_.pointerX, record_.pointerY};
}

Replay::~Replay() = default;

rt::Runtime& Replay::runtime() { return *parts_->runtime; }
core::GameState& Replay::state() { return parts_->state; }

bool Replay::start(std::string* error, std::uint32_t frameCap)
{
    if (record_.simulation != kSimulationVersion) {
        *error = "the record is of another version of the game";
        return false;
    }
    if (record_.frames > frameCap) {
        *error = "the record is longer than the replay may play";
        return false;
    }
    rt::Runtime& runtime = *parts_->runtime;
    // Numbers, generator and pointer are set before the screen is entered, as entering() noted
    // them at that moment; set later, they would overwrite what the entry itself had changed.
    NumberWriter writer(record_.globals);
    parts_->state.g.fields(writer);
    runtime.random().setState(record_.random);
    runtime.holdPointer(record_.pointerDown, record_.pointerX, record_.pointerY);
    if (!runtime.start(record_.screen)) {
        *error = "the record's screen is not one of the game's";
        return false;
    }
    started_ = true;
    done_ = record_.frames == 0;
    return true;
}

bool Replay::step()
{
    if (!started_ || done_) return false;
    rt::Runtime& runtime = *parts_->runtime;
    const std::uint32_t frame = end_.frames + 1;
    // Events must be in rising order of frame, as the recorder writes them. With events at frames
    // 1, 3 and 3, the first step takes one, the second none and repeats the pointer as it stands,
    // the third both.
    for (; next_ < record_.events.size() && record_.events[next_].frame == frame; ++next_) {
        const RunRecord::Event& e = record_.events[next_];
        if (e.kind == RunRecord::Kind::Back) {
            runtime.back();
            continue;
        }
        // A move keeps the finger as it was (the mouse moves with no button down).
        if (e.kind != RunRecord::Kind::Move) pointer_.down = e.kind == RunRecord::Kind::Press;
        pointer_.x = e.x;
        pointer_.y = e.y;
    }
    runtime.step(pointer_);
    end_.frames = frame;
    // On a frame that closes the game or leaves the screen the astronaut is not looked at:
    // wasLost_ stays as it was, so a run lost and then left still ends as lost.
    if (runtime.closing()) {
        end_.closed = true;
        done_ = true;
    } else if (runtime.room().name() != record_.screen) {
        // The run is over once its screen is left.
        done_ = true;
    } else {
        const auto* a = runtime.room().first<flight::astronavt>();
        const bool lost = a && a->hp < 1;
        // Noted on the change to lost alone: hp under 1 from frame 300, revived at 400 and under 1
        // again from 900 leaves 900.
        if (lost && !wasLost_) end_.lossFrame = frame;
        wasLost_ = lost;
    }
    // The last frame still returns true, so the caller's loop sees it; the next call returns
    // false.
    if (frame >= record_.frames) done_ = true;
    end_.lost = wasLost_;
    end_.score = parts_->state.g.schetturnir;
    return true;
}

std::optional<RunEnd> replayRun(const RunRecord& record, const rt::LookTable& looks,
                                const std::filesystem::path& scratch, std::string* error, std::uint32_t frameCap,
                                const ReplayHooks& hooks)
{
    Replay replay(record, looks, scratch);
    if (!replay.start(error, frameCap)) return std::nullopt;
    while (replay.step())
        if (hooks.afterFrame) hooks.afterFrame(replay.runtime(), replay.state());
    // Runs once for a record of no frames too; a refused start() returns before it.
    if (hooks.atEnd) hooks.atEnd(replay.runtime(), replay.state());
    return replay.end();
}

}  // namespace tournament
