// The score store: every accepted upload, and for each nickname its owner's
// address and best score. SQLite and PostgreSQL keep it behind one interface.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace jetfall::scores {

// One player's line of the leaderboard. `seq` orders uploads (the first upload
// of a tied best ranks first); `at` is when the best score arrived, in Unix seconds;
// `verified` when the server played that score's run again and it came out so.
struct BoardEntry {
    std::string name;
    std::int64_t cents = 0;
    std::int64_t seq = 0;
    std::int64_t at = 0;
    bool verified = false;

    bool operator==(const BoardEntry&) const = default;
};

// Better score first; of equal scores, the one uploaded first.
inline bool ranks_before(const BoardEntry& a, const BoardEntry& b)
{
    return a.cents != b.cents ? a.cents > b.cents : a.seq < b.seq;
}

// Of two lines of one player, whether `a` is the newer: a better score, or the same
// score found verified since.
inline bool supersedes(const BoardEntry& a, const BoardEntry& b)
{
    if (ranks_before(a, b)) return true;
    return !ranks_before(b, a) && a.verified && !b.verified;
}

// Which of the players' bests a board lists: the best of all their uploads, or the
// best of their verified ones alone.
enum class Board { All, Verified };

// An upload that already passed the rules: a nickname in its normal form with
// its ownership key (nickname.hpp), a valid address and score.
struct Upload {
    std::string player;
    std::string key;
    std::string email;
    std::int64_t cents = 0;
    std::int64_t at = 0;
    // The moment for the player's allowance, in Unix seconds with a fraction.
    double clock = 0;
    // The run's record (packed) when the server played it again to this score; empty
    // for an upload that came without one.
    std::string record;

    bool verified() const { return !record.empty(); }
};

// A player's best verified score and the record of its run, packed.
struct VerifiedRun {
    std::int64_t cents = 0;
    std::string record;

    bool operator==(const VerifiedRun&) const = default;
};

// A nickname claimed for an address before it has any score.
struct Claim {
    std::string player;
    std::string key;
    std::string email;
    std::int64_t at = 0;
};

// Uploads allowed per player: a bucket of `burst` that refills at
// `per_minute`, kept in the database so that servers sharing one share it.
struct PlayerAllowance {
    double per_minute = 0;  // 0: no limit
    double burst = 10;
};

enum class Outcome { Accepted, NameTaken, Limited, StorageFailed };

struct SubmitResult {
    Outcome outcome = Outcome::StorageFailed;
    // Set when the upload raised the player's best (or was the player's first), or
    // made the same best verified.
    std::optional<BoardEntry> new_best;
    // Set when a verified upload raised the player's best verified score.
    std::optional<BoardEntry> new_verified_best;

    const std::optional<BoardEntry>& best_on(Board board) const
    {
        return board == Board::All ? new_best : new_verified_best;
    }
};

// Told an upload's outcome once it is durable (or has failed), on a thread
// of the store's: it should hand the outcome on and return, not wait.
using SubmitDone = std::function<void(const SubmitResult&)>;

// Raised when a store cannot be opened or read; writes report StorageFailed instead.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Stores the upload unless its nickname, or a look-alike of it under the
    // same key, belongs to another address (a nickname stored exactly keeps
    // its owner), or the player's allowance is spent. Safe to call from many
    // threads, and returns at once: `done` is called exactly once, with the
    // outcome, only after it is durable.
    virtual void submit(Upload upload, SubmitDone done) = 0;
    // The same, waiting for the outcome.
    SubmitResult submit(const Upload& upload);
    // Makes the nickname the address's own, with no score, under the same
    // rule of ownership; Accepted when it is free or already that address's.
    virtual Outcome claim(const Claim& claim) = 0;
    // The best `limit` players, best first. Throws StorageError.
    virtual std::vector<BoardEntry> top(std::size_t limit, Board board = Board::All) = 0;
    // Every player whose best came with an upload after `seq` (all for -1),
    // in no order. Throws StorageError.
    virtual std::vector<BoardEntry> bests_after(std::int64_t seq, Board board = Board::All) = 0;
    // The player's best verified score with its run's record; nullopt when the
    // player has none. Throws StorageError.
    virtual std::optional<VerifiedRun> verified_run(const std::string& player) = 0;
    // How many uploads have been stored in all. Throws StorageError.
    virtual std::int64_t upload_count() = 0;
};

// The schema both stores build, in steps; a database records the steps it has.
// Version 2 adds the nicknames' ownership keys, the players' allowances and
// nicknames claimed before their first score (best_cents kNoScore). Version 3 marks
// each upload verified or not, and keeps each player's best verified score beside
// their best, with the record of its run (verified_cents kNoScore while there is none).
inline constexpr int kSchemaVersion = 3;
inline constexpr std::int64_t kNoScore = -1;

inline SubmitResult ScoreStore::submit(const Upload& upload)
{
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<SubmitResult> outcome;
    submit(upload, [&](const SubmitResult& r) {
        const std::lock_guard lock(mutex);
        outcome = r;
        cv.notify_one();
    });
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return outcome.has_value(); });
    return *outcome;
}

}  // namespace jetfall::scores
