// The characters of a text without ICU, for the builds that only replay runs (no name
// is typed there): controls, bidi and zero-width marks, surrogates and private use are
// hidden; ASCII letters and digits, and any other character past ASCII, count as
// letters. Coarser than ICU's tables, which the game itself always uses.
#include "platform/text/unicode.hpp"

#include <cstdint>

namespace rt {

namespace {

bool hiddenPoint(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) || c == 0xfeff ||
           (c >= 0xd800 && c <= 0xdfff) || (c >= 0xe000 && c <= 0xf8ff) || c >= 0xf0000;
}

}  // namespace

TextChars classifyText(std::string_view utf8)
{
    TextChars out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        std::uint32_t c = n == 1 ? b : n == 2 ? b & 0x1f : n == 3 ? b & 0x0f : b & 0x07;
        for (int k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        i += n;
        if (hiddenPoint(c)) out.hidden = true;
        else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xc0)
            out.letterOrDigit = true;
    }
    return out;
}

}  // namespace rt
