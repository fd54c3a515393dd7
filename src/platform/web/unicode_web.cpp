#include "platform/text/unicode.hpp"

#include <emscripten.h>

#include <string>

namespace {

// Bit 1: a hidden character; bit 2: a letter or digit.
EM_JS(int, jetfall_classify_text, (const char* textPtr), {
    const text = UTF8ToString(textPtr);
    let bits = 0;
    if (/[\p{Cc}\p{Cf}\p{Cn}\p{Cs}\p{Co}]/u.test(text)) bits |= 1;
    if (/[\p{L}\p{N}]/u.test(text)) bits |= 2;
    return bits;
});

}  // namespace

namespace rt {

TextChars classifyText(std::string_view utf8)
{
    const std::string text(utf8);
    const int bits = jetfall_classify_text(text.c_str());
    return TextChars{(bits & 1) != 0, (bits & 2) != 0};
}

}  // namespace rt
