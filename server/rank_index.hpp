// Every player's place on the whole board, not only the top the leaderboard
// keeps: each player's best in board order, counted in a few microseconds
// at a million players, so that "what is my place" never scans the table.
#pragma once

#include "store.hpp"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace jetfall::scores {

struct Place {
    std::size_t rank = 0;  // 1 for the best player
    std::int64_t cents = 0;
};

class RankIndex {
public:
    // A player's best, new or raised; a line no better than the one held is
    // ignored, since a best only ever grows.
    void offer(const BoardEntry& entry);
    void offer(const std::vector<BoardEntry>& entries);

    std::optional<Place> place(std::string_view name) const;
    std::size_t size() const;

private:
    // Board order as one comparable value: better score first, then earlier upload.
    struct Key {
        std::int64_t cents;
        std::int64_t seq;
        bool operator<(const Key& o) const { return cents != o.cents ? cents > o.cents : seq < o.seq; }
        bool operator==(const Key&) const = default;
    };
    void put(std::uint64_t id, Key key);
    void insert(Key key);
    void erase(Key key);
    std::size_t block_of(Key key) const;

    // Players by a 64-bit hash of their nickname: a collision among a million
    // names has odds of about 1 in 30 million, and would only share a place.
    // Kept in one array, each id in the first free slot from where its hash
    // points (0 marks a free slot, and no id is 0), so that finding a player
    // among a million touches one place in memory rather than a bucket, a
    // chain and a node.
    class Ids {
    public:
        struct Slot {
            std::uint64_t id = 0;
            Key key{};
        };
        // The player's slot, `fresh` when it was added (with `key`) just now.
        Slot& emplace(std::uint64_t id, Key key, bool& fresh);
        const Slot* find(std::uint64_t id) const;
        void reserve(std::size_t n);

    private:
        std::size_t home(std::uint64_t id) const;
        void grow(std::size_t slots);
        std::vector<Slot> slots_;
        std::size_t used_ = 0;
    };

    mutable std::mutex mutex_;
    Ids by_name_;
    // All keys in order, cut into sorted blocks of at most 2 * kBlock.
    std::vector<std::vector<Key>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace jetfall::scores
