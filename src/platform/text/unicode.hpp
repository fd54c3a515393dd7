// What the characters of a text are, by Unicode's categories: for texts the player
// types that others will read (a nickname), where a character that shows nothing or
// turns the line around must not pass. ICU answers on the desktop, the browser's own
// Unicode tables in the WebAssembly build.
#pragma once
#include <string_view>

namespace rt {

struct TextChars {
    // A control, format (bidi marks, zero-width characters), unassigned, surrogate or
    // private-use character.
    bool hidden = false;
    // At least one letter or digit.
    bool letterOrDigit = false;
};

// Expects well-formed UTF-8.
TextChars classifyText(std::string_view utf8);

}  // namespace rt
