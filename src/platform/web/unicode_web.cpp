#include "platform/text/unicode.hpp"

#include <emscripten.h>

#include <string>

namespace {

// Bit 1: a hidden character; bit 2: a letter or digit. The macro doubles every backslash
// it finds, so the classes' backslashes are made in JavaScript.
// clang-format off
EM_JS(int, jetfall_classify_text, (const char* textPtr), {
    const text = UTF8ToString(textPtr);
    const classes = (names) => new RegExp("[" + names.map((n) => String.fromCharCode(92) + "p{" + n + "}").join("") + "]", "u");
    let bits = 0;
    if (classes(["Cc", "Cf", "Cn", "Cs", "Co"]).test(text)) bits |= 1;
    if (classes(["L", "N"]).test(text)) bits |= 2;
    return bits;
});
// clang-format on

}  // namespace

namespace rt {

TextChars classifyText(std::string_view utf8)
{
    const std::string text(utf8);
    const int bits = jetfall_classify_text(text.c_str());
    return TextChars{(bits & 1) != 0, (bits & 2) != 0};
}

}  // namespace rt
