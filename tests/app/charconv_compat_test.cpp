// The browser build's own number-to-text conversions against the standard library's:
// every number the game saves, shows or reads must come out the same in both builds.
#include "app/web/charconv_compat.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// toChars() returns the end of the text and this takes only what lies before it, so no terminating
// zero is needed. A failed conversion gives "error" in place of a number.
std::string ours(double v)
{
    char buf[64];
    const auto r = charconv_compat::toChars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : "error";
}

// The same steps through std::to_chars, whose result is the reference for ours().
std::string theirs(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : "error";
}

// Starts with values at the edges: negative zero, the smallest and largest finite doubles, powers
// of ten around the switch between plain and exponent notation, and sums such as
// 0.30000000000000004 that need all 17 digits.
std::vector<double> samples()
{
    std::vector<double> v = {0,
                             -0.0,
                             1,
                             -1,
                             5000,
                             0.1,
                             1.0 / 3,
                             1e-300,
                             123456789.25,
                             1e21,
                             1e22,
                             123e20,
                             1e-5,
                             0.0001,
                             100,
                             1e15,
                             1e16,
                             1e17,
                             2.5,
                             1e300,
                             5e-324,
                             1.7976931348623157e308,
                             0.30000000000000004,
                             12.345,
                             -987.5,
                             1e6,
                             123456.0,
                             4.35,
                             2.675};
    // A fixed seed gives the same samples on each run with the same library, so a failure can be
    // repeated.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 3000; ++i) v.push_back(unit(rng) * std::pow(10.0, exponent(rng)));
    // Values with at most two decimals, up to 10000 in size: 0.1234567 becomes 123457 after
    // rounding, then 1234.57.
    for (int i = 0; i < 500; ++i) v.push_back(std::round(unit(rng) * 1e6) / 100);
    return v;
}

TEST(CharconvCompat, ShortestTextIsTheStandardOne)
{
    // ASSERT stops at the first difference instead of reporting thousands.
    for (double v : samples()) ASSERT_EQ(ours(v), theirs(v)) << v;
}

TEST(CharconvCompat, FixedAndScientificWithAPrecisionAreTheStandardOnes)
{
    for (double v : samples()) {
        for (auto fmt : {std::chars_format::fixed, std::chars_format::scientific}) {
            for (int precision : {0, 2, 6}) {
                // Fixed notation needs the room: the largest double has 309 digits before the
                // point, and with a sign, the point and six decimals takes up to 317 characters.
                char a[512], b[512];
                const auto ra = charconv_compat::toChars(a, a + sizeof a, v, fmt, precision);
                const auto rb = std::to_chars(b, b + sizeof b, v, fmt, precision);
                ASSERT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr)) << v << " precision " << precision;
            }
            // Without a precision the shortest digits that read back exactly are wanted, but in
            // the notation asked for.
            char a[512], b[512];
            const auto ra = charconv_compat::toChars(a, a + sizeof a, v, fmt);
            const auto rb = std::to_chars(b, b + sizeof b, v, fmt);
            ASSERT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr)) << v;
        }
    }
}

TEST(CharconvCompat, ATooSmallBufferIsRefused)
{
    // 12345.5 takes seven characters and cannot fit in three.
    char buf[3];
    EXPECT_EQ(charconv_compat::toChars(buf, buf + sizeof buf, 12345.5).ec, std::errc::value_too_large);
}

TEST(CharconvCompat, ReadingAgreesWithTheStandardOnTheTextsTheGameMeets)
{
    // Besides plain numbers these have leading blanks and plus signs, trailing text, unfinished
    // exponents, hexadecimal, infinities, values out of range and a letter outside ASCII.
    const char* texts[] = {"0",    "-0",   "5000", "0.1",   "1e-300", "123456789.25", "  5",   "+5",  "5 ",
                           "5abc", "abc",  "",     "-",     ".5",     "5.",           "1e",    "1e+", "0x1A",
                           "inf",  "-inf", "nan",  "1e400", "-1e400", "00012",        "3.5.1", "Ж"};
    for (const char* t : texts) {
        // The value -7 is in none of the texts, so finding it afterwards shows that a failed read
        // left the variable alone.
        double a = -7, b = -7;
        const auto ra = charconv_compat::fromChars(t, t + std::strlen(t), a);
        const auto rb = std::from_chars(t, t + std::strlen(t), b);
        EXPECT_EQ(ra.ec, rb.ec) << '"' << t << '"';
        // Where reading stops matters as much as the value: "5abc" succeeds with one character
        // used, and "abc" fails with none.
        EXPECT_EQ(ra.ptr - t, rb.ptr - t) << '"' << t << '"';
        // NaN is unequal even to itself, so for that text only the error code and the end position
        // are compared.
        if (rb.ec == std::errc() && !std::isnan(b)) {
            EXPECT_EQ(a, b) << '"' << t << '"';
        }
        if (rb.ec != std::errc()) {
            EXPECT_EQ(a, -7) << '"' << t << '"';
        }
    }
    for (double v : samples()) {
        // Writes with the standard library, so that only the reading is under test; the shortest
        // text must give back the very same double.
        const std::string s = theirs(v);
        double back = 0;
        charconv_compat::fromChars(s.data(), s.data() + s.size(), back);
        ASSERT_EQ(back, v) << s;
    }
}

}  // namespace
