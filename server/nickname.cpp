#include "nickname.hpp"

#include "score_rules.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <array>

namespace jetfall::scores {
namespace {

using icu::UnicodeString;

// NFC, then white space trimmed and each inner run of it one U+0020.
UnicodeString normal_form(std::string_view utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    UnicodeString text = UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    if (U_SUCCESS(status)) text = nfc->normalize(text, status);
    UnicodeString out;
    bool gap = false;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (u_isUWhiteSpace(c)) {
            gap = !out.isEmpty();
            continue;
        }
        if (gap) out.append(static_cast<UChar>(0x20));
        gap = false;
        out.append(c);
    }
    return out;
}

// The checker's data is read once; its skeleton function is safe from many threads.
const USpoofChecker* spoof_checker()
{
    static const USpoofChecker* checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        return U_SUCCESS(status) ? c : nullptr;
    }();
    return checker;
}

std::string key_of(const UnicodeString& normal)
{
    UnicodeString folded = normal;
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    UnicodeString skeleton;
    UErrorCode status = U_ZERO_ERROR;
    const USpoofChecker* checker = spoof_checker();
    if (checker) uspoof_getSkeletonUnicodeString(checker, 0, folded, skeleton, &status);
    std::string key;
    (checker && U_SUCCESS(status) ? skeleton : folded).toUTF8String(key);
    return key;
}

bool refused(UChar32 c)
{
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_UNASSIGNED:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
            return true;
        default:
            return c == U'|';
    }
}

// Nicknames of printable ASCII alone, most of them, need none of ICU's work:
// NFC leaves them as they are, the only white space among them is U+0020, and
// both the case folding and the confusable skeleton map one character at a
// time (the skeleton is the NFD of each character's prototype in turn). So
// each character's key is asked of ICU once, and a nickname's key is theirs
// one after the other. A character whose prototype is not ASCII ('%' has
// one), which the closing NFD could join or reorder, sends the nickname the
// long way.
struct AsciiKeys {
    std::array<std::string, 128> of;
    std::array<bool, 128> plain{};
};

const AsciiKeys& ascii_keys()
{
    static const AsciiKeys keys = [] {
        AsciiKeys k;
        for (char c = 0x20; c < 0x7f; ++c) {
            const auto i = static_cast<unsigned char>(c);
            k.of[i] = key_of(UnicodeString(static_cast<UChar>(c)));
            k.plain[i] = std::all_of(k.of[i].begin(), k.of[i].end(), [](char b) {
                return static_cast<unsigned char>(b) >= 0x20 && static_cast<unsigned char>(b) < 0x7f;
            });
        }
        return k;
    }();
    return keys;
}

bool plain_ascii(const AsciiKeys& keys, std::string_view text)
{
    for (const char b : text) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x20 || u >= 0x7f || !keys.plain[u]) return false;
    }
    return true;
}

// The normal form of printable ASCII: spaces trimmed, inner runs one space.
std::string ascii_normal_form(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool gap = false;
    for (const char c : text) {
        if (c == ' ') {
            gap = !out.empty();
            continue;
        }
        if (gap) out.push_back(' ');
        gap = false;
        out.push_back(c);
    }
    return out;
}

std::string ascii_key(const AsciiKeys& keys, std::string_view normal)
{
    std::string key;
    key.reserve(normal.size());
    for (const char c : normal) key += keys.of[static_cast<unsigned char>(c)];
    return key;
}

bool ascii_letter_or_digit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<Nickname> parse_nickname(std::string_view raw)
{
    if (const AsciiKeys& keys = ascii_keys(); plain_ascii(keys, raw)) {
        if (raw.find('|') != std::string_view::npos) return std::nullopt;
        Nickname n;
        n.text = ascii_normal_form(raw);
        const bool letter_or_digit = std::any_of(n.text.begin(), n.text.end(), ascii_letter_or_digit);
        if (!letter_or_digit || n.text.size() > kMaxPlayerChars) return std::nullopt;
        n.key = ascii_key(keys, n.text);
        return n;
    }
    // Strict UTF-8 first: ICU would quietly put U+FFFD in place of a bad byte.
    if (!count_clean_chars(raw)) return std::nullopt;
    const UnicodeString normal = normal_form(raw);
    bool letter_or_digit = false;
    std::size_t chars = 0;
    for (int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1)) {
        const UChar32 c = normal.char32At(i);
        if (refused(c)) return std::nullopt;
        letter_or_digit = letter_or_digit || u_isalnum(c);
        ++chars;
    }
    if (!letter_or_digit || chars > kMaxPlayerChars) return std::nullopt;
    Nickname n;
    normal.toUTF8String(n.text);
    n.key = key_of(normal);
    return n;
}

std::string nickname_key(std::string_view text)
{
    if (const AsciiKeys& keys = ascii_keys(); plain_ascii(keys, text)) {
        return ascii_key(keys, ascii_normal_form(text));
    }
    return key_of(normal_form(text));
}

}  // namespace jetfall::scores
