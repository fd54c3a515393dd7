// Nicknames as the tournament shows and owns them: one normal form for the
// text, so that what a player typed and what the board shows are the same
// characters, and an ownership key under which look-alikes are one name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jetfall::scores {

struct Nickname {
    std::string text;  // NFC, trimmed, inner runs of white space as one U+0020
    std::string key;   // the confusable skeleton of the case-folded text (UTS #39)
};

// The nickname a player sent, or nullopt when it cannot be one: not UTF-8,
// a control, format (bidi, zero-width), unassigned, surrogate or private-use
// character, the field separator '|', no letter or digit, or more than
// kMaxPlayerChars characters once normalized.
std::optional<Nickname> parse_nickname(std::string_view raw);

// The ownership key of any stored nickname, valid today or not (rows written
// before nicknames were normalized keep their text and get their key from it).
std::string nickname_key(std::string_view text);

}  // namespace jetfall::scores
