#include "rank_index.hpp"

#include <algorithm>
#include <functional>
#include <string>

namespace jetfall::scores {
namespace {

// Blocks of 512 to 1024 keys: an insertion moves at most 16 KiB, and a
// rank adds up at most a few thousand block sizes at a million players.
constexpr std::size_t kBlock = 512;

std::uint64_t id_of(std::string_view name)
{
    const std::uint64_t id = std::hash<std::string_view>{}(name);
    return id != 0 ? id : 1;  // 0 marks a free slot
}

// The slots a table starts with; it doubles before more than three in four
// are taken, so that a search ends soon.
constexpr std::size_t kFirstSlots = 64;

}  // namespace

std::size_t RankIndex::Ids::home(std::uint64_t id) const
{
    // Fibonacci hashing: the top bits of the product, spread over the slots.
    return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
}

void RankIndex::Ids::grow(std::size_t slots)
{
    std::vector<Slot> old(slots);
    old.swap(slots_);
    for (const Slot& s : old) {
        if (s.id == 0) continue;
        std::size_t i = home(s.id);
        while (slots_[i].id != 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
    }
}

void RankIndex::Ids::reserve(std::size_t n)
{
    std::size_t slots = std::max(kFirstSlots, slots_.size());
    while (n * 4 > slots * 3) slots *= 2;
    if (slots > slots_.size()) grow(slots);
}

RankIndex::Ids::Slot& RankIndex::Ids::emplace(std::uint64_t id, Key key, bool& fresh)
{
    reserve(used_ + 1);
    std::size_t i = home(id);
    while (slots_[i].id != 0 && slots_[i].id != id) i = (i + 1) & (slots_.size() - 1);
    fresh = slots_[i].id == 0;
    if (fresh) {
        slots_[i] = Slot{id, key};
        ++used_;
    }
    return slots_[i];
}

const RankIndex::Ids::Slot* RankIndex::Ids::find(std::uint64_t id) const
{
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(id);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].id == id) return &slots_[i];
        if (slots_[i].id == 0) return nullptr;
    }
}

std::size_t RankIndex::block_of(Key key) const
{
    // The first block whose last key is not before `key`; the last block
    // takes keys past every block.
    const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), key,
                                     [](const std::vector<Key>& b, const Key& k) { return b.back() < k; });
    return it == blocks_.end() ? blocks_.size() - 1 : static_cast<std::size_t>(it - blocks_.begin());
}

void RankIndex::insert(Key key)
{
    ++size_;
    if (blocks_.empty()) {
        blocks_.push_back({key});
        return;
    }
    const std::size_t b = block_of(key);
    std::vector<Key>& block = blocks_[b];
    block.insert(std::lower_bound(block.begin(), block.end(), key), key);
    if (block.size() >= 2 * kBlock) {
        std::vector<Key> upper(block.begin() + kBlock, block.end());
        block.resize(kBlock);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
    }
}

void RankIndex::erase(Key key)
{
    if (blocks_.empty()) return;
    const std::size_t b = block_of(key);
    std::vector<Key>& block = blocks_[b];
    const auto it = std::lower_bound(block.begin(), block.end(), key);
    if (it == block.end() || !(*it == key)) return;
    block.erase(it);
    --size_;
    if (block.empty()) blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
}

void RankIndex::put(std::uint64_t id, Key key)
{
    bool fresh = false;
    Ids::Slot& slot = by_name_.emplace(id, key, fresh);
    if (!fresh) {
        if (!(key < slot.key)) return;
        erase(slot.key);
        slot.key = key;
    }
    insert(key);
}

void RankIndex::offer(const BoardEntry& entry)
{
    const std::lock_guard lock(mutex_);
    put(id_of(entry.name), Key{entry.cents, entry.seq});
}

void RankIndex::offer(const std::vector<BoardEntry>& entries)
{
    const std::lock_guard lock(mutex_);
    if (!blocks_.empty()) {
        for (const BoardEntry& e : entries) put(id_of(e.name), Key{e.cents, e.seq});
        return;
    }
    // The first load: sort once and cut into blocks rather than insert one by one.
    std::vector<Key> keys;
    keys.reserve(entries.size());
    by_name_.reserve(entries.size());
    for (const BoardEntry& e : entries) {
        const Key key{e.cents, e.seq};
        bool fresh = false;
        Ids::Slot& slot = by_name_.emplace(id_of(e.name), key, fresh);
        if (fresh) {
            keys.push_back(key);
        } else if (key < slot.key) {
            std::replace(keys.begin(), keys.end(), slot.key, key);
            slot.key = key;
        }
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); i += kBlock) {
        blocks_.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(i),
                             keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), i + kBlock)));
    }
    size_ = keys.size();
}

std::optional<Place> RankIndex::place(std::string_view name) const
{
    const std::lock_guard lock(mutex_);
    const Ids::Slot* slot = by_name_.find(id_of(name));
    if (!slot) return std::nullopt;
    const Key key = slot->key;
    const std::size_t b = block_of(key);
    std::size_t before = 0;
    for (std::size_t i = 0; i < b; ++i) before += blocks_[i].size();
    const std::vector<Key>& block = blocks_[b];
    before += static_cast<std::size_t>(std::lower_bound(block.begin(), block.end(), key) - block.begin());
    return Place{before + 1, key.cents};
}

std::size_t RankIndex::size() const
{
    const std::lock_guard lock(mutex_);
    return size_;
}

}  // namespace jetfall::scores
