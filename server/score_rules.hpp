// What an upload must look like before the score server stores it, and the text
// forms of scores and dates that travel back to the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jetfall::scores {

inline constexpr std::size_t kMaxPlayerChars = 30;
inline constexpr std::size_t kMaxEmailChars = 100;

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// Splits the raw query of a request target ("a=1&b=2") into decoded pairs:
// "%XX" becomes its byte and a raw '+' a space. A '%' not followed by two hex
// digits makes the whole query unreadable (nullopt) rather than guessed at.
std::optional<QueryPairs> parse_query(std::string_view raw);

// The number of characters of a nickname or address, or nullopt when the text
// is not valid UTF-8 or holds a control character or the field separator '|'.
std::optional<std::size_t> count_clean_chars(std::string_view text);

// A nickname's own rules are in nickname.hpp.
bool valid_email(std::string_view email);

// A score as the game writes it ("7", "12.5", "12.50") in hundredths: digits,
// optionally a point and one or two more digits, below one billion.
std::optional<std::int64_t> parse_score_cents(std::string_view text);

// The game's number as text: no decimals when whole, otherwise two.
std::string format_cents(std::int64_t cents);

// YYYY-MM-DD of a moment, in UTC.
std::string format_date(std::int64_t unix_seconds);

// The form under which two addresses are the same owner: lower-cased per
// character (Latin, Cyrillic and the rest of Unicode's simple case mappings).
// Expects text that passed valid_email.
std::string email_key(std::string_view email);

}  // namespace jetfall::scores
