/*
 * Turns the raw text of a request into values the server can store and compare, and numbers and
 * moments back into text. A query is split first and percent-decoded after, and the decoded fields
 * then go through the character and score checks. One strict UTF-8 reader serves both the
 * character count and the folding of addresses, so both agree on what a character is. Bad input
 * comes back as an empty optional or false rather than an exception, and the only state kept
 * between calls is the locale used for folding.
 */
#include "score_rules.hpp"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <ctime>

namespace jetfall::scores {
namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    // The plain runs between escapes go in whole.
    while (!raw.empty()) {
        std::size_t special = 0;
        while (special < raw.size() && raw[special] != '+' && raw[special] != '%') ++special;
        out.append(raw.data(), special);
        if (special == raw.size()) break;
        if (raw[special] == '+') {
            out.push_back(' ');
            raw.remove_prefix(special + 1);
            continue;
        }
        // Both digits must lie within the text: in "%4" the second would be at index 2 of a text
        // of size 2, so the cut escape is refused.
        if (special + 2 >= raw.size()) return std::nullopt;
        const int hi = hex_value(raw[special + 1]);
        const int lo = hex_value(raw[special + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The byte is not checked here; control
        // characters and broken UTF-8 are found by count_clean_chars.
        out.push_back(static_cast<char>(hi * 16 + lo));
        raw.remove_prefix(special + 3);
    }
    return out;
}

// Reads one code point of strict UTF-8 at `pos` and advances past it; nullopt
// on overlong forms, surrogates, values past U+10FFFF and cut sequences.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& pos)
{
    // The caller must pass a `pos` inside the text, since the lead byte is read without a check.
    // On failure `pos` stays where it was.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // `min` is the least value that needs this many bytes. The bytes C0 80 decode to 0, which
        // is below 0x80, so this longer spelling of a shorter form is refused at the end.
        len = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (pos + len > s.size()) return std::nullopt;
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos += len;
    return cp;
}

// The reverse of next_code_point: U+0416 becomes D0 96, from 0xC0 | 0x10 and 0x80 | 0x16. It does
// not check its input, so the value must be a valid code point.
void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool is_control(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// The limit counts code points and not bytes: 100 Cyrillic letters pass a limit of 100 though they
// take 200 bytes.
bool valid_text(std::string_view text, std::size_t max_chars)
{
    const auto n = count_clean_chars(text);
    return n && *n >= 1 && *n <= max_chars;
}

// C.UTF-8 is built into glibc, so its case tables are there on every machine
// the server runs on; without it only ASCII letters fold.
locale_t utf8_locale()
{
    // Made once, on the first call, and kept for the life of the process. It is null when the
    // system lacks the locale, which email_key has to allow for.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

std::optional<QueryPairs> parse_query(std::string_view raw)
{
    QueryPairs pairs;
    // Room for the usual few fields at once, without a pass to count them.
    pairs.reserve(4);
    while (!raw.empty()) {
        const std::size_t amp = raw.find('&');
        const std::string_view part = raw.substr(0, amp);
        raw = amp == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1);
        if (part.empty()) continue;
        // Split before decoding, so that an escaped '&' or '=' stays part of the text it is in.
        // Only the first '=' divides: "a=b=c" is the key "a" with the value "b=c", and a part
        // without one is a key with an empty value.
        const std::size_t eq = part.find('=');
        auto key = percent_decode(part.substr(0, eq));
        auto value = percent_decode(eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1));
        if (!key || !value) return std::nullopt;
        pairs.emplace_back(std::move(*key), std::move(*value));
    }
    return pairs;
}

std::optional<std::size_t> count_clean_chars(std::string_view text)
{
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII, nearly every character of an address or a nickname, at once.
        if (const auto b = static_cast<unsigned char>(text[pos]); b < 0x80) {
            if (b < 0x20 || b == 0x7F || b == '|') return std::nullopt;
            ++pos;
            ++count;
            continue;
        }
        const auto cp = next_code_point(text, pos);
        if (!cp || is_control(*cp) || *cp == U'|') return std::nullopt;
        ++count;
    }
    return count;
}

bool valid_email(std::string_view email)
{
    return valid_text(email, kMaxEmailChars);
}

std::optional<std::int64_t> parse_score_cents(std::string_view text)
{
    constexpr std::int64_t kLimitCents = 100'000'000'000;  // 10^9 points
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view frac = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Digits are needed on both sides of a point, so ".5" and "7." are refused, as is a third
    // decimal.
    if (whole.empty() || (point != std::string_view::npos && (frac.empty() || frac.size() > 2))) return std::nullopt;
    std::int64_t cents = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        // "12.5" goes 100, 1200, and the decimal then adds 5 * 10 for 1250. Checking the limit
        // after each digit keeps the next multiplication far from overflow, however long the text
        // is.
        cents = cents * 10 + (c - '0') * 100;
        if (cents >= kLimitCents) return std::nullopt;
    }
    std::int64_t scale = 10;
    for (const char c : frac) {
        if (c < '0' || c > '9') return std::nullopt;
        cents += (c - '0') * scale;
        scale /= 10;
    }
    return cents;
}

std::string format_cents(std::int64_t cents)
{
    std::string text = std::to_string(cents / 100);
    // 1200 gives "12", 1250 "12.50" and 1205 "12.05": the tens digit is written even when it is
    // zero.
    if (const std::int64_t rest = cents % 100; rest != 0) {
        text += '.';
        text += static_cast<char>('0' + rest / 10);
        text += static_cast<char>('0' + rest % 10);
    }
    return text;
}

std::string format_date(std::int64_t unix_seconds)
{
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string email_key(std::string_view email)
{
    // ASCII, nearly every address, folds by itself in place; C.UTF-8 folds
    // no other ASCII letters than these.
    std::string key(email);
    std::size_t pos = 0;
    for (; pos < key.size(); ++pos) {
        const auto c = static_cast<unsigned char>(key[pos]);
        if (c >= 0x80) break;
        if (c >= 'A' && c <= 'Z') key[pos] = static_cast<char>(c + ('a' - 'A'));
    }
    if (pos == key.size()) return key;
    // Folding ASCII keeps the length, so `pos` is the same place in both texts. From here the key
    // is built by appending, since a lower-case letter may take a different number of bytes than
    // its capital.
    key.resize(pos);
    const locale_t loc = utf8_locale();
    while (pos < email.size()) {
        // ASCII, nearly every address, folds by itself; C.UTF-8 folds no
        // other ASCII letters than these.
        if (const char c = email[pos]; static_cast<unsigned char>(c) < 0x80) {
            key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const auto cp = next_code_point(email, pos);
        if (!cp) {
            // A byte that does not decode is copied as it is and reading goes on at the next one,
            // so the loop moves forward on text that is not valid UTF-8 too.
            key.push_back(email[start]);
            pos = start + 1;
            continue;
        }
        char32_t lower = *cp;
        if (loc != static_cast<locale_t>(nullptr)) {
            lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(*cp), loc));
        } else if (*cp >= U'A' && *cp <= U'Z') {
            lower = *cp + (U'a' - U'A');
        }
        append_utf8(key, lower);
    }
    return key;
}

}  // namespace jetfall::scores
