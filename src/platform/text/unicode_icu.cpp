/*
 * Walks a text one code point at a time and asks ICU for the category of each, gathering two
 * independent flags, so "a" beside a zero-width space sets both.
 */
#include "platform/text/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace rt {

TextChars classifyText(std::string_view utf8)
{
    TextChars out;
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        // U8_NEXT gives a negative value for ill-formed bytes but still moves i on.
        if (c < 0) {
            out.hidden = true;
            continue;
        }
        switch (u_charType(c)) {
            case U_CONTROL_CHAR:
            case U_FORMAT_CHAR:
            case U_UNASSIGNED:
            case U_SURROGATE:
            case U_PRIVATE_USE_CHAR:
                out.hidden = true;
                break;
            default:
                if (u_isalnum(c)) out.letterOrDigit = true;
                break;
        }
    }
    return out;
}

}  // namespace rt
