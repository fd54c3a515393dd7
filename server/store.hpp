// The score store: every accepted upload, and for each nickname its owner's
// address and best score. SQLite and PostgreSQL keep it behind one interface.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace jetfall::scores {

// One player's line of the leaderboard. `seq` orders uploads (the first upload
// of a tied best ranks first); `at` is when the best score arrived, in Unix seconds.
struct BoardEntry {
    std::string name;
    std::int64_t cents = 0;
    std::int64_t seq = 0;
    std::int64_t at = 0;

    bool operator==(const BoardEntry&) const = default;
};

// Better score first; of equal scores, the one uploaded first.
inline bool ranks_before(const BoardEntry& a, const BoardEntry& b)
{
    return a.cents != b.cents ? a.cents > b.cents : a.seq < b.seq;
}

// An upload that already passed the rules: valid nickname, address and score.
struct Upload {
    std::string player;
    std::string email;
    std::int64_t cents = 0;
    std::int64_t at = 0;
};

enum class Outcome { Accepted, NameTaken, StorageFailed };

struct SubmitResult {
    Outcome outcome = Outcome::StorageFailed;
    // Set when the upload raised the player's best (or was the player's first).
    std::optional<BoardEntry> new_best;
};

// Raised when a store cannot be opened or read; writes report StorageFailed instead.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Stores the upload unless its nickname belongs to another address. Safe
    // to call from many threads; returns only once the outcome is durable.
    virtual SubmitResult submit(const Upload& upload) = 0;
    // The best `limit` players, best first. Throws StorageError.
    virtual std::vector<BoardEntry> top(std::size_t limit) = 0;
    // How many uploads have been stored in all. Throws StorageError.
    virtual std::int64_t upload_count() = 0;
};

// The schema both stores build, in steps; a database records the steps it has.
inline constexpr int kSchemaVersion = 1;

}  // namespace jetfall::scores
