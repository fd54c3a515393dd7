// Nicknames of plain ASCII are normalized and keyed without ICU: each must come
// out as the same nickname does through ICU, which it takes when a non-breaking
// space (white space, trimmed or joined like any) is put in.

#include "nickname.hpp"
#include "score_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace jetfall::scores::testing {
namespace {

const std::string kNbsp = "\xc2\xa0";

TEST(Nickname, PlainAsciiComesOutAsThroughIcu)
{
    std::vector<std::string> names = {
        "Pilot",        "pilot",          "PILOT",       "p1lot",      "pil0t",       "rn",
        "m",            "  spaced  out ", "a   b",       "0O0O",       "Il1|",        "l|l",
        "--",           "...",            " ",           "",           "x",           "A_b-C.d~e",
        "`'\"^",        "vv w VV W",      "cl d",        "123456789012345678901234567890",
        "1234567890123456789012345678901", "  123456789012345678901234567890  ",
    };
    std::string every;
    for (char c = 0x20; c < 0x7f; ++c) {
        every += c;
        names.push_back(std::string("a") + c + "b");
    }
    names.push_back(every);
    for (const std::string& name : names) {
        SCOPED_TRACE("'" + name + "'");
        const auto plain = parse_nickname(name);
        const auto through_icu = parse_nickname(kNbsp + name);
        ASSERT_EQ(plain.has_value(), through_icu.has_value());
        if (plain) {
            EXPECT_EQ(plain->text, through_icu->text);
            EXPECT_EQ(plain->key, through_icu->key);
        }
        EXPECT_EQ(nickname_key(name), nickname_key(kNbsp + name));
        const std::string inner = name.empty() ? name : name.substr(0, 1) + kNbsp + name.substr(1);
        if (name.size() > 1 && name[0] != ' ' && name[1] != ' ') {
            // A non-breaking space inside is a space of the nickname.
            EXPECT_EQ(nickname_key(name.substr(0, 1) + " " + name.substr(1)), nickname_key(inner));
        }
    }
    // Look-alikes share a key, the plain way as the other.
    EXPECT_EQ(parse_nickname("l1")->key, parse_nickname("ll")->key);
    EXPECT_EQ(parse_nickname("rn")->key, parse_nickname("m")->key);
    EXPECT_NE(parse_nickname("ab")->key, parse_nickname("ba")->key);
}

// An address's key folds its ASCII letters wherever they stand, before and
// after letters that are not ASCII, and keeps a byte that is no UTF-8 as it is.
TEST(EmailKey, FoldsAsciiBesideWhatIsNot)
{
    const std::string umlauts = "\xc3\x84\xc3\x96";  // ÄÖ
    EXPECT_EQ(email_key("Pilot@Example.COM"), "pilot@example.com");
    EXPECT_EQ(email_key(""), "");
    EXPECT_EQ(email_key("AbC." + umlauts + "@Q.Org"), "abc." + email_key(umlauts) + "@q.org");
    EXPECT_EQ(email_key(umlauts + "X"), email_key(umlauts) + "x");
    EXPECT_EQ(email_key("A\xff" "B"), "a\xff" "b");
    EXPECT_EQ(email_key("\xc3"), "\xc3");
}

}  // namespace
}  // namespace jetfall::scores::testing
