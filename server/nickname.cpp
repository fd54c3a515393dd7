#include "nickname.hpp"

#include "score_rules.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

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

}  // namespace

std::optional<Nickname> parse_nickname(std::string_view raw)
{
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
    return key_of(normal_form(text));
}

}  // namespace jetfall::scores
