/*
 * Checks, mends and cuts UTF-8, all through one strict decoder that measures the character at a
 * position and gives 0 where none starts. The callers walk the text by that length and differ in
 * what a 0 means: fail, substitute, or step over one byte.
 */
#include "platform/text/utf8.hpp"

#include <cstdint>

namespace rt {

namespace {

// The length of the well-formed character at s[i], or 0 when the byte there starts none.
std::size_t characterAt(std::string_view s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    std::size_t extra;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // The bytes left include the lead byte, so two continuation bytes need at least three left.
    if (extra >= s.size() - i) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The bit pattern alone is not enough: C0 80 has the right shape but decodes to 0, below 0x80.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

}  // namespace

bool validUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = characterAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string mendUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = characterAt(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Skipping a single byte saves what follows a broken lead: E2 41 becomes U+FFFD and
            // then A.
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

std::string cutUtf8(std::string_view s, std::size_t characters)
{
    std::size_t i = 0;
    for (std::size_t count = 0; i < s.size() && count < characters; ++count) {
        const std::size_t n = characterAt(s, i);
        i += n == 0 ? 1 : n;
    }
    return std::string(s.substr(0, i));
}

}  // namespace rt
