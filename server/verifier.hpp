// Plays an uploaded run's record again before its score counts: the tournament's
// simulation (jetfall_sim, no window, no sound) on threads of its own, never on the
// event loops, with a queue of its own limit and, for each run, a cap on its frames and
// on the CPU time it may take. A run is confirmed when it is a tournament run of this
// build's simulation that, played again, ends with the astronaut lost at the claimed
// score to the last cent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rt {
class LookTable;
}

namespace jetfall::scores {

struct VerifierSettings {
    std::filesystem::path looks;  // the game's looks.toml
    std::size_t threads = 2;
    std::size_t queue = 64;  // runs waiting for a thread; more are refused as busy
    std::chrono::milliseconds cpu_limit{5000};  // per run, on the thread's own clock
    std::uint32_t frame_cap = 0;                // 0: the longest run a record may hold
    std::filesystem::path scratch;              // where the threads' folders go; empty: $TMPDIR or /tmp
};

enum class Verdict { Confirmed, Refused, Busy };

struct Verification {
    Verdict verdict = Verdict::Refused;
    std::string reason;  // why it was refused, for the log
    std::string record;  // confirmed: the record, packed
    std::uint32_t frames = 0;  // frames played
};

// The check itself, on the calling thread: `bytes` packed (zlib) or raw ("JFR" 0x01),
// `scratch` a folder the run's saves may go to.
Verification verify_run(std::string_view bytes, std::int64_t claimed_cents, const rt::LookTable& looks,
                        const std::filesystem::path& scratch, std::uint32_t frame_cap,
                        std::chrono::nanoseconds cpu_limit);

// The profile's numbers a record may set at entry.
bool is_profile_number(std::string_view name);

class Verifier {
public:
    using Done = std::function<void(Verification)>;

    // Reads the looks and makes a scratch folder for each thread (removed again by the
    // destructor). Throws std::runtime_error when either cannot be done.
    explicit Verifier(const VerifierSettings& settings);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Queues the run; `done` is called once, on a verifier thread, or at once on the
    // caller's with Busy when the queue is full (or the verifier stopping).
    void check(std::string bytes, std::int64_t claimed_cents, Done done);
    // The same, waiting for the verdict.
    Verification check_and_wait(std::string bytes, std::int64_t claimed_cents);

private:
    struct Job {
        std::string bytes;
        std::int64_t cents = 0;
        Done done;
    };
    void work(std::size_t index);

    const VerifierSettings settings_;
    std::unique_ptr<rt::LookTable> looks_;
    std::vector<std::filesystem::path> scratch_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace jetfall::scores
