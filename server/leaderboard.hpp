// The leaderboard the server answers reads from: the best players kept in
// memory and their reply text, so that a read never touches the database.
#pragma once

#include "rank_index.hpp"
#include "store.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jetfall::scores {

class Leaderboard {
public:
    explicit Leaderboard(std::size_t size);

    // A player's new best, straight after the store accepted it.
    void offer(const BoardEntry& entry);
    // A fresh read of the store's top (at start, or uploads made by other
    // servers sharing the database). A player's best only ever grows, so the
    // better of the two lines for a player is always the current one.
    void merge(const std::vector<BoardEntry>& entries);

    // "name|points|date|..." best first, the date of a verified score followed by
    // " ✓"; an empty text while nobody has played.
    std::shared_ptr<const std::string> text() const;
    std::vector<BoardEntry> entries() const;
    // The player's place when the board holds them.
    std::optional<Place> place(std::string_view name) const;

private:
    void place(const BoardEntry& entry);

    const std::size_t size_;
    mutable std::mutex mutex_;
    std::vector<BoardEntry> entries_;
    mutable std::shared_ptr<const std::string> text_;
};

}  // namespace jetfall::scores
