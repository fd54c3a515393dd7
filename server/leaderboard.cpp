/*
 * Keeps a bounded, sorted list of the players' best lines and renders it to one string on demand.
 * Single lines come in through offer(), batches through merge(); both work under the mutex and
 * drop the rendered text when the list changes. text() builds it again at the next read and shares
 * it with later readers. The list holds one line per name, in ranks_before order, and at most
 * size_ lines.
 */
#include "leaderboard.hpp"

#include "score_rules.hpp"

#include <algorithm>

namespace jetfall::scores {

Leaderboard::Leaderboard(std::size_t size) : size_(size) {}

// The caller holds mutex_.
void Leaderboard::place(const BoardEntry& entry)
{
    // Below the last line of a full board: not on it, nor better than any
    // line of the same player there (each of those ranks above it).
    if (!entries_.empty() && entries_.size() >= size_ && ranks_before(entries_.back(), entry)) return;
    const auto same =
        std::find_if(entries_.begin(), entries_.end(), [&](const BoardEntry& e) { return e.name == entry.name; });
    if (same != entries_.end()) {
        if (!supersedes(entry, *same)) return;
        entries_.erase(same);
    }
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), entry, ranks_before);
    // An erase above leaves fewer than size_ lines, so this return is taken only with the list
    // unchanged and text_ still valid.
    if (static_cast<std::size_t>(at - entries_.begin()) >= size_) return;
    entries_.insert(at, entry);
    if (entries_.size() > size_) entries_.pop_back();
    text_.reset();
}

void Leaderboard::offer(const BoardEntry& entry)
{
    const std::lock_guard lock(mutex_);
    place(entry);
}

void Leaderboard::merge(const std::vector<BoardEntry>& entries)
{
    const std::lock_guard lock(mutex_);
    std::vector<BoardEntry> all = entries_;
    all.insert(all.end(), entries.begin(), entries.end());
    // Groups each name's lines with the better one first, because std::unique keeps the first of a
    // run.
    std::sort(all.begin(), all.end(), [](const BoardEntry& a, const BoardEntry& b) {
        return a.name != b.name ? a.name < b.name : supersedes(a, b);
    });
    all.erase(
        std::unique(all.begin(), all.end(), [](const BoardEntry& a, const BoardEntry& b) { return a.name == b.name; }),
        all.end());
    std::sort(all.begin(), all.end(), ranks_before);
    if (all.size() > size_) all.resize(size_);
    // A reload that brings nothing new keeps the rendered text.
    if (all != entries_) {
        entries_ = std::move(all);
        text_.reset();
    }
}

std::shared_ptr<const std::string> Leaderboard::text() const
{
    const std::lock_guard lock(mutex_);
    if (!text_) {
        std::string out;
        out.reserve(entries_.size() * 48);
        for (const BoardEntry& e : entries_) {
            out += e.name;
            out += '|';
            out += format_cents(e.cents);
            out += '|';
            out += format_date(e.at);
            // The game draws a tick beside a line whose date ends with one.
            if (e.verified) out += " \u2713";
            out += '|';
        }
        text_ = std::make_shared<const std::string>(std::move(out));
    }
    // A later reset drops only the member's pointer; readers holding this string keep it.
    return text_;
}

std::vector<BoardEntry> Leaderboard::entries() const
{
    const std::lock_guard lock(mutex_);
    return entries_;
}

std::optional<Place> Leaderboard::place(std::string_view name) const
{
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name) return Place{i + 1, entries_[i].cents};
    }
    return std::nullopt;
}

}  // namespace jetfall::scores
