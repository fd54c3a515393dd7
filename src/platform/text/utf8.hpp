// UTF-8 as the game's files and output lines need it: checked, mended and cut by
// characters rather than bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool validUtf8(std::string_view s);

// The text with every byte that is not part of a well-formed character replaced by
// U+FFFD, so that it can go into a file or a JSON line as it is.
std::string mendUtf8(std::string_view s);

// The first `characters` characters of well-formed UTF-8 text.
std::string cutUtf8(std::string_view s, std::size_t characters);

}  // namespace rt
