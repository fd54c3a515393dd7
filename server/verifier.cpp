/*
 * Judges uploaded runs by replaying them. Verifier::check puts a run in a bounded queue, a worker
 * thread takes it out and passes it to verify_run with that thread's own scratch folder, and the
 * verdict goes to the caller's callback. The queue and the stopping flag are shared under one
 * mutex; the look table and the two name tables are filled before the threads start and only read
 * afterwards. Destruction finishes the runs being played and answers the waiting ones as Busy.
 */
#include "verifier.hpp"

#include "score_rules.hpp"

#include "core/game_entity.hpp"
#include "core/outlined_text.hpp"
#include "core/profile.hpp"
#include "platform/looks.hpp"
#include "tournament/record.hpp"
#include "tournament/replay.hpp"

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

namespace jetfall::scores {
namespace {

// Frames played between two looks at the thread's CPU clock.
constexpr std::uint32_t kClockEvery = 256;

// CPU time of the calling thread alone, so a run isn't charged while it waits for a core. Two
// readings can be compared only when the same thread took both.
std::chrono::nanoseconds thread_cpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

class NameReader final : public rt::FieldVisitor {
public:
    explicit NameReader(std::set<std::string, std::less<>>& out) : out_(out) {}
    void field(std::string_view name, double&) override { out_.emplace(name); }
    void field(std::string_view, std::string&) override {}

private:
    std::set<std::string, std::less<>>& out_;
};

// The names come from the fields a fresh GameState shows its visitor, so a numeric field added
// there is accepted here with no list to update. Text fields are left out.
const std::set<std::string, std::less<>>& profile_numbers()
{
    static const std::set<std::string, std::less<>> names = [] {
        std::set<std::string, std::less<>> out;
        core::GameState state;
        NameReader reader(out);
        state.g.fields(reader);
        return out;
    }();
    return names;
}

// The range of a profile number that the game's saves hold it to, where there is one:
// a record that starts the run outside it comes from no profile the game could hold.
const core::Range* saved_range(std::string_view name)
{
    static const std::map<std::string, core::Range, std::less<>> ranges = [] {
        std::map<std::string, core::Range, std::less<>> out;
        for (int n = 1; n <= 16; ++n) out.emplace("stepen" + std::to_string(n), core::kRatingRange);
        for (const char* count : {"kolvokriptonit", "bonus1", "bonus2", "bonus3"}) out.emplace(count, core::kCountRange);
        for (const char* flag : {"registr", "muz", "zvuk", "obuchenie", "dostup1"}) out.emplace(flag, core::kFlagRange);
        out.emplace("colorvsp", core::kColourRange);
        out.emplace("popitka", core::kAttemptRange);
        out.emplace("popitka1", core::kAllowanceRange);
        return out;
    }();
    // The pointer leads into a static map that isn't changed once built, so it stays valid. Null
    // means only that no range is listed, not that the name is unknown.
    const auto it = ranges.find(name);
    return it == ranges.end() ? nullptr : &it->second;
}

Verification refused(std::string reason, std::uint32_t frames = 0)
{
    Verification v;
    v.verdict = Verdict::Refused;
    v.reason = std::move(reason);
    v.frames = frames;
    return v;
}

constexpr std::string_view kRawMagic{"JFR\x01", 4};

}  // namespace

bool is_profile_number(std::string_view name)
{
    return profile_numbers().contains(name);
}

// The checks that need only the decoded record come first, so a bad one is refused before any
// frame is played.
Verification verify_run(std::string_view bytes, std::int64_t claimed_cents, const rt::LookTable& looks,
                        const std::filesystem::path& scratch, std::uint32_t frame_cap,
                        std::chrono::nanoseconds cpu_limit)
{
    // Read before decoding, so unpacking the record counts towards the CPU limit too.
    const std::chrono::nanoseconds began = thread_cpu();
    // The setting can only shorten a run: 0, or more than a record may hold, becomes the record's
    // own maximum.
    if (frame_cap == 0 || frame_cap > tournament::kMaxRecordFrames) frame_cap = tournament::kMaxRecordFrames;
    std::string error;
    std::optional<tournament::RunRecord> record =
        bytes.starts_with(kRawMagic) ? tournament::decodeRecord(bytes, &error) : tournament::unpackRecord(bytes, &error);
    if (!record) return refused("not a record: " + error);
    if (record->simulation != tournament::kSimulationVersion) return refused("a record of another simulation");
    if (record->screen != "roomturnir") return refused("not a tournament run: " + record->screen);
    if (record->frames > frame_cap) return refused("longer than a run may be");
    for (const auto& [name, value] : record->globals) {
        if (!std::isfinite(value)) return refused("a profile number that is not one: " + name);
        if (!is_profile_number(name)) return refused("no profile number " + name);
        const core::Range* range = saved_range(name);
        if (range && !range->holds(value)) return refused("a profile number out of its range: " + name);
    }

    tournament::Replay replay(*record, looks, scratch);
    if (!replay.start(&error, frame_cap)) return refused(error);
    std::uint32_t since_clock = 0;
    while (replay.step()) {
        // The clock is read after steps 256, 512 and so on, so a run may pass its limit by up to
        // 256 steps before it is stopped.
        if (++since_clock < kClockEvery) continue;
        since_clock = 0;
        if (thread_cpu() - began > cpu_limit) return refused("out of CPU time", replay.end().frames);
    }
    const tournament::RunEnd& end = replay.end();
    if (!end.lost) return refused("the run does not end lost", end.frames);
    // The score goes through the game's own number text and is compared as whole cents, not as
    // floating point. Text that doesn't parse is refused like a wrong score.
    const auto cents = parse_score_cents(core::numberText(end.score));
    if (!cents || *cents != claimed_cents) {
        return refused("the run ends at " + core::numberText(end.score) + ", not " + format_cents(claimed_cents),
                       end.frames);
    }
    Verification v;
    v.verdict = Verdict::Confirmed;
    v.frames = end.frames;
    // Packed again: the stored form is zlib's of the record alone, whatever came after it.
    v.record = tournament::packRecord(*record);
    return v;
}

Verifier::Verifier(const VerifierSettings& settings) : settings_(settings)
{
    std::string error;
    auto looks = rt::LookTable::load(settings_.looks, &error);
    if (!looks) throw std::runtime_error("cannot read the game's looks: " + error);
    looks_ = std::make_unique<rt::LookTable>(std::move(*looks));
    profile_numbers();  // made once, before the threads share them
    saved_range("");

    std::filesystem::path root = settings_.scratch;
    if (root.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        root = tmp && *tmp ? tmp : "/tmp";
    }
    // A constructor that throws gets no destructor call, so the folders made so far have to be
    // removed here.
    const auto clean = [this] {
        for (const auto& dir : scratch_) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    // At least one thread, even when the setting is 0: otherwise queued runs would never be
    // answered.
    for (std::size_t i = 0; i < std::max<std::size_t>(settings_.threads, 1); ++i) {
        std::string pattern = (root / "jetfall-scores-replay.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            // Taken before clean(), whose file calls may change errno.
            const std::error_code ec(errno, std::generic_category());
            clean();
            throw std::runtime_error("cannot make a scratch folder in " + root.string() + ": " + ec.message());
        }
        scratch_.emplace_back(pattern);
    }
    // Started last, since the threads read scratch_ without a lock and it must not grow under
    // them.
    for (std::size_t i = 0; i < scratch_.size(); ++i) threads_.emplace_back([this, i] { work(i); });
}

Verifier::~Verifier()
{
    std::deque<Job> left;
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so a worker between testing its condition and falling asleep can't
        // miss the wake-up.
        stopping_ = true;
        left.swap(queue_);
    }
    ready_.notify_all();
    // A worker looks at stopping_ only between runs, so this waits for those in play; their
    // folders must stay until then.
    for (std::thread& t : threads_) t.join();
    for (Job& job : left) job.done({Verdict::Busy, "the server is stopping", {}, 0});
    for (const auto& dir : scratch_) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

void Verifier::check(std::string bytes, std::int64_t claimed_cents, Done done)
{
    {
        std::unique_lock lock(mutex_);
        // Only waiting runs count: with 2 threads and a queue of 64, up to 66 can be in hand. A
        // limit of 0 turns every run away.
        if (!stopping_ && queue_.size() < settings_.queue) {
            queue_.push_back({std::move(bytes), claimed_cents, std::move(done)});
            lock.unlock();
            ready_.notify_one();
            return;
        }
    }
    // Called with the lock released, so the callback may use the verifier again without deadlock.
    done({Verdict::Busy, "too many runs waiting to be played", {}, 0});
}

Verification Verifier::check_and_wait(std::string bytes, std::int64_t claimed_cents)
{
    std::promise<Verification> verdict;
    std::future<Verification> later = verdict.get_future();
    // The callback refers to a promise on this stack, which get() keeps in place until the verdict
    // is set. Calling this from a verifier thread could leave it waiting for itself.
    check(std::move(bytes), claimed_cents, [&verdict](Verification v) { verdict.set_value(std::move(v)); });
    return later.get();
}

void Verifier::work(std::size_t index)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Tested before the queue, so runs still waiting are left for the destructor to
            // answer.
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Verification v;
        // An exception leaving a thread's function would end the process, so a replay that throws
        // becomes a refusal of that run alone.
        try {
            v = verify_run(job.bytes, job.cents, *looks_, scratch_[index], settings_.frame_cap, settings_.cpu_limit);
        } catch (const std::exception& e) {
            v = refused(std::string("the replay failed: ") + e.what());
        }
        // Outside both the lock and the try, so a slow callback holds up only this worker, but one
        // that throws ends the process.
        job.done(std::move(v));
    }
}

}  // namespace jetfall::scores
