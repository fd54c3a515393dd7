/*
 * Percent-encodes a query value byte by byte, so a multi-byte character gives one escape per byte.
 */
#include "platform/net/http.hpp"

namespace rt {

std::string urlEncode(std::string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The worst case, every byte escaped, so appending never reallocates.
    out.reserve(value.size() * 3);
    for (const char ch : value) {
        // Unsigned, or a byte like 0xC3 could shift to a negative index.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace rt
